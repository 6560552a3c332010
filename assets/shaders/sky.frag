// The sky: a gradient from the ground colour through the horizon to the
// zenith, with a soft sun where the light comes from. The far point needs
// full precision on phones (the sun is a narrow highlight).
#ifdef GLES
precision highp float;
#endif
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec4 u_lightColor;
uniform vec4 u_skyColor;
uniform vec4 u_horizonColor;
uniform vec4 u_groundColor;
in vec2 v_ndc;
out vec4 fragColor;

void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    vec3 c;
    if (dir.y >= 0.0) c = mix(u_horizonColor.rgb, u_skyColor.rgb, pow(dir.y, 0.6));
    else c = mix(u_horizonColor.rgb, u_groundColor.rgb, pow(-dir.y, 0.35));
    float sun = max(dot(dir, -u_lightDir), 0.0);
    c += u_lightColor.rgb * pow(sun, 400.0) * 0.8;
    fragColor = vec4(c, 1.0);
}
