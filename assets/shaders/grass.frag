// peel: cull=off
uniform vec4 _Color;
uniform vec4 _TipColor;
uniform vec4 _PressedColor;
uniform vec3 u_lightDir;
uniform vec4 u_lightColor;
uniform vec4 u_ambient;
in vec3 v_normal;
in vec4 v_color;
in float v_height;
in float v_press;
out vec4 fragColor;

void main() {
    vec3 base = mix(_Color.rgb, _TipColor.rgb, v_height) * v_color.rgb;
    base = mix(base, _PressedColor.rgb, v_press);
    vec3 n = normalize(v_normal);
    float light = abs(dot(n, -u_lightDir)) * 0.6 + 0.4;
    fragColor = vec4(base * (u_ambient.rgb + u_lightColor.rgb * light), 1.0);
}
