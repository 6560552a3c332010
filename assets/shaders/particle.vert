// Camera-facing particle quads: the corner offset is along the view's right and up.
in vec3 a_position;
in vec2 a_uv;
in vec4 a_tangent;
in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec3 center = (u_model * vec4(a_position, 1.0)).xyz;
    vec3 right = vec3(u_view[0][0], u_view[1][0], u_view[2][0]);
    vec3 up = vec3(u_view[0][1], u_view[1][1], u_view[2][1]);
    vec3 world = center + right * a_tangent.x + up * a_tangent.y;
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(world, 1.0);
}
