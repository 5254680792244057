#version 410 core
// Motion at the stabilisation size for the motion reveal: a texel moves when
// most of its 3 x 3 neighbourhood changed since the previous frame, so single
// noisy pixels do not reveal the effect; the trail blurs and fades.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

// A change of luma or of coverage (keyed edges) counts.
float hit(vec2 q)
{
    vec4 now = texture(curTex, q);
    vec4 before = texture(prevTex, q);
    float change = max(abs(dot(now.rgb, kLuma) - dot(before.rgb, kLuma)), abs(now.a - before.a) * 0.8);
    return step(thr, change);
}

void main()
{
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            n += hit(uv + vec2(float(i), float(j)) * texel);
        }
    }
    // A selection, so the stale frames of a fresh pair cannot count as motion.
    float raw = warm > 0.5 ? smoothstep(2.5, 5.0, n) : 0.0;

    float hb = 0.5 * texture(histTex, uv).r
               + 0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r
                          + texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r
                          + texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r
                          + texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
