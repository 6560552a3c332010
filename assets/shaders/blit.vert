// A full-screen pass: the triangle covers the target, v_uv runs 0..1 over it.
in vec3 a_position;
in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
