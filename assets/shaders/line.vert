// Ribbons (lines and trails): each point is pushed sideways, across the line
// and across the view, by half its width.
in vec3 a_position;
in vec2 a_uv;
in vec4 a_tangent;
in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec3 u_cameraPos;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec3 world = (u_model * vec4(a_position, 1.0)).xyz;
    vec3 dir = mat3(u_model) * a_tangent.xyz;
    vec3 toCamera = u_cameraPos - world;
    vec3 side = cross(dir, toCamera);
    float len = length(side);
    side = len > 1e-6 ? side / len : vec3(0.0, 1.0, 0.0);
    world += side * a_uv.y * a_tangent.w * 0.5;
    v_color = a_color;
    v_uv = vec2(a_uv.x, a_uv.y * 0.5 + 0.5);
    gl_Position = u_viewProj * vec4(world, 1.0);
}
