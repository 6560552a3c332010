// The bend map springs back: every pass keeps `_Relax` of each texel's press.
uniform sampler2D _MainTex;
uniform float _Relax;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float s = texture(_MainTex, v_uv).r * _Relax;
    fragColor = vec4(s < 0.004 ? 0.0 : s, 0.0, 0.0, 1.0);
}
