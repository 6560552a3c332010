// Screen-space quads in pixels, origin bottom-left; the colour comes as four
// normalised bytes.
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.xy / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
