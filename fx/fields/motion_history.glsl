#version 410 core
// needs: temporal_restart.glsl
// Motion at the stabilisation size for the motion reveal: a texel moves when
// most of its 3 x 3 neighbourhood changed since the previous frame, so single
// noisy pixels do not reveal the effect; the trail blurs and fades.
//
// changeTex holds each texel's change (0 or 1, half float, linear filtering,
// clamp to edge, the target's size). A fetch on the corner between four
// texels returns their mean, so four fetches count the nine: the 2 x 2 block
// below left, the column pair and the row pair beside it, and the far
// corner. Halves of 0 and 1 are exact, so the count is a whole number, the
// same as summing the nine; past the edge, clamping repeats the edge texel
// as single fetches there would.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D changeTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float decay;
uniform float warm;

void main()
{
    vec2 half_ = 0.5 * texel;
    float n = 4.0 * texture(changeTex, uv - half_).r
              + 2.0 * texture(changeTex, uv + vec2(texel.x, -half_.y)).r
              + 2.0 * texture(changeTex, uv + vec2(-half_.x, texel.y)).r
              + texture(changeTex, uv + texel).r;
    // A selection, so the stale frames of a fresh pair cannot count as motion.
    float raw = fxWarm(warm) ? smoothstep(2.5, 5.0, n) : 0.0;

    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(histTex, 0) - 1;
    float hb = fxHistoryKept() ? 0.5 * texelFetch(histTex, here, 0).r
                                     + 0.125 * (texelFetch(histTex, min(here + ivec2(2, 0), last), 0).r
                                                + texelFetch(histTex, max(here - ivec2(2, 0), ivec2(0)), 0).r
                                                + texelFetch(histTex, min(here + ivec2(0, 2), last), 0).r
                                                + texelFetch(histTex, max(here - ivec2(0, 2), ivec2(0)), 0).r)
                               : 0.0;
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
