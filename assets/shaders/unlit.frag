// peel: queue=2000
uniform sampler2D _MainTex;
#ifdef INSTANCED
flat in vec4 v_instanceColor;
#define _Color v_instanceColor
#else
uniform vec4 _Color;
#endif
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 fragColor;

void main() {
    fragColor = texture(_MainTex, v_uv) * _Color * v_color;
}
