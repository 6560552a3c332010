// peel: blend=alpha queue=3000 zwrite=off cull=off
uniform vec4 _Color;
in vec4 v_color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = v_color * _Color;
}
