// Presses the map around "_BendPos" (patch units from its centre, so -0.5..0.5
// spans the patch): full press within half of `_Radius`, fading to none at it.
uniform sampler2D _MainTex;
uniform vec4 _BendPos;
uniform float _Radius;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float prev = texture(_MainTex, v_uv).r;
    float d = distance(v_uv, _BendPos.xy + vec2(0.5));
    float s = 1.0 - smoothstep(_Radius * 0.5, _Radius, d);
    fragColor = vec4(max(prev, s), 0.0, 0.0, 1.0);
}
