// Lit surfaces; with SKINNED each vertex follows up to four bones.
in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in vec4 a_color;
#ifdef SKINNED
in ivec4 a_bones;
in vec4 a_weights;
uniform mat4 u_bones[MAX_BONES];
#endif
#ifdef INSTANCED
in mat4 a_model; // one per instance: the device draws repeats of a mesh at once
in vec4 i_Color; // the instance's "_Color"
in vec4 i_EmissionColor; // its "_EmissionColor"
flat out vec4 v_instanceColor;
flat out vec4 v_instanceEmission;
#define u_model a_model
#else
uniform mat4 u_model;
#endif
uniform mat4 u_viewProj;
uniform vec4 _MainTex_ST;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;

void main() {
#ifdef SKINNED
    mat4 skin = u_bones[a_bones.x] * a_weights.x + u_bones[a_bones.y] * a_weights.y +
                u_bones[a_bones.z] * a_weights.z + u_bones[a_bones.w] * a_weights.w;
    vec4 world = skin * vec4(a_position, 1.0);
    v_normal = mat3(skin) * a_normal;
#else
    vec4 world = u_model * vec4(a_position, 1.0);
    v_normal = transpose(inverse(mat3(u_model))) * a_normal;
#endif
    v_world = world.xyz;
    v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
    v_color = a_color;
    gl_Position = u_viewProj * world;
#ifdef INSTANCED
    v_instanceColor = i_Color;
    v_instanceEmission = i_EmissionColor;
#endif
}
