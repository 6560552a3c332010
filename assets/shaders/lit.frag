// peel: queue=2000
uniform sampler2D _MainTex;
#ifdef INSTANCED
flat in vec4 v_instanceColor;
flat in vec4 v_instanceEmission;
#define _Color v_instanceColor
#define _EmissionColor v_instanceEmission
#else
uniform vec4 _Color;
uniform vec4 _EmissionColor;
#endif
uniform vec3 u_lightDir;
uniform vec4 u_lightColor;
uniform vec4 u_ambient;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 fragColor;

void main() {
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
    vec3 n = normalize(v_normal);
    float light = max(dot(n, -u_lightDir), 0.0);
    vec3 c = albedo.rgb * (u_ambient.rgb + u_lightColor.rgb * light) + _EmissionColor.rgb;
    fragColor = vec4(c, albedo.a);
}
