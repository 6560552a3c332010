// Grass blades that lie down where the bend map ("_MainTex", red = how hard
// the spot is pressed) says so, falling away from the pressed centre.
// a_uv: the blade root's place on the map; a_tangent.w: height along the blade (0 root, 1 tip).
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_tangent;
in vec4 a_color;
#ifdef INSTANCED
in mat4 a_model; // one per instance: the device draws repeats of a mesh at once
#define u_model a_model
#else
uniform mat4 u_model;
#endif
uniform mat4 u_viewProj;
uniform sampler2D _MainTex;
uniform float _BendAmount;
uniform float u_time;
out vec3 v_normal;
out vec4 v_color;
out float v_height;
out float v_press;

void main() {
    float h = a_tangent.w;
    float e = 2.0 / 128.0;
    float s = texture(_MainTex, a_uv).r;
    float dx = texture(_MainTex, a_uv + vec2(e, 0.0)).r - texture(_MainTex, a_uv - vec2(e, 0.0)).r;
    float dz = texture(_MainTex, a_uv + vec2(0.0, e)).r - texture(_MainTex, a_uv - vec2(0.0, e)).r;
    vec2 away = -vec2(dx, dz);
    float len = length(away);
    away = len > 1e-4 ? away / len : vec2(0.0);
    float press = clamp(s * _BendAmount, 0.0, 1.0);
    vec3 p = a_position;
    float blade = p.y;
    p.y = blade * (1.0 - 0.85 * press);
    p.xz += away * blade * press * 0.9;
    // A little wind where nothing presses.
    p.x += sin(u_time * 1.7 + a_uv.x * 23.0 + a_uv.y * 11.0) * 0.04 * h * (1.0 - press);
    vec4 world = u_model * vec4(p, 1.0);
    v_normal = mat3(u_model) * normalize(mix(a_normal, vec3(0.0, 1.0, 0.0), press));
    v_color = a_color;
    v_height = h;
    v_press = press;
    gl_Position = u_viewProj * world;
}
