uniform sampler2D _MainTex;
// 1: the texture holds coverage in its one channel (the glyph atlas, whose
// white patch fills plain rectangles): white with that alpha.
uniform float u_coverage;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 t = texture(_MainTex, v_uv);
    fragColor = (u_coverage > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t) * v_color;
}
