#version 410 core
// One axis of the mask's two separable Gaussians: a small one (9 taps,
// sigma 2 texels) and a large one (15 taps at stride 3). The horizontal pass
// blurs the coverage into one target each; built with FX_VERTICAL, the pass
// blurs those two along the other axis and writes the mask field: the
// coverage (r) and luma (a) as the mask pass left them, the small blur (g)
// and the large one (b).
//
// Every blurred texture holds one channel: the taps are many, and a
// one-channel filtered read costs far less than a four-channel one.
//
// The small blur's neighbouring taps are read in pairs (1 and 2, 3 and 4 on
// each side): one linear-filtered fetch placed between the two texels by
// their weights returns their weighted mean, so 9 taps cost 5 fetches. The
// large blur's taps lie three texels apart, beyond what filtering can join,
// so they are read unfiltered, like the centre. Clamp to edge holds for the
// pairs as for single taps: a texel past the edge reads the edge texel.
// Every source and target has the field's size.
in vec2 uv;
uniform vec2 dir;  // one texel along the axis, in uv
#ifdef FX_VERTICAL
layout(location = 0) out vec4 fragColor;
uniform sampler2D smallTex;  // the horizontal pass's small blur
uniform sampler2D largeTex;  // and its large one
uniform sampler2D fieldTex;  // the mask pass's field (r coverage, a luma)
const ivec2 kAxis = ivec2(0, 1);
#else
layout(location = 0) out float smallOut;
layout(location = 1) out float largeOut;
uniform sampler2D coverageTex;
const ivec2 kAxis = ivec2(1, 0);
#endif

// exp(-i*i / 8) for i = 0..4, and the pairs' weights and places.
const float kW1 = exp(-1.0 / 8.0);
const float kW2 = exp(-4.0 / 8.0);
const float kW3 = exp(-9.0 / 8.0);
const float kW4 = exp(-16.0 / 8.0);
const float kPairNear = kW1 + kW2;
const float kPairFar = kW3 + kW4;
const float kAtNear = 1.0 + kW2 / kPairNear;
const float kAtFar = 3.0 + kW4 / kPairFar;
const float kSmallTotal = 1.0 + 2.0 * (kPairNear + kPairFar);
// exp(-i*i / 32) for i = 0..7, and their sum over -7..7.
const float kLarge[8] = float[8](1.0, exp(-1.0 / 32.0), exp(-4.0 / 32.0), exp(-9.0 / 32.0), exp(-16.0 / 32.0),
                                 exp(-25.0 / 32.0), exp(-36.0 / 32.0), exp(-49.0 / 32.0));
const float kLargeTotal = 1.0 + 2.0 * (kLarge[1] + kLarge[2] + kLarge[3] + kLarge[4] + kLarge[5] + kLarge[6]
                                       + kLarge[7]);

float smallBlur(sampler2D src, ivec2 here)
{
    float near = texture(src, uv + dir * kAtNear).r + texture(src, uv - dir * kAtNear).r;
    float far = texture(src, uv + dir * kAtFar).r + texture(src, uv - dir * kAtFar).r;
    return (texelFetch(src, here, 0).r + kPairNear * near + kPairFar * far) / kSmallTotal;
}

float largeBlur(sampler2D src, ivec2 here)
{
    ivec2 last = textureSize(src, 0) - 1;
    float sum = texelFetch(src, here, 0).r;
    for (int i = 1; i <= 7; ++i) {
        ivec2 step = kAxis * (3 * i);
        sum += kLarge[i] * (texelFetch(src, clamp(here + step, ivec2(0), last), 0).r
                            + texelFetch(src, clamp(here - step, ivec2(0), last), 0).r);
    }
    return sum / kLargeTotal;
}

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
#ifdef FX_VERTICAL
    vec4 field = texelFetch(fieldTex, here, 0);
    fragColor = vec4(field.r, smallBlur(smallTex, here), largeBlur(largeTex, here), field.a);
#else
    smallOut = smallBlur(coverageTex, here);
    largeOut = largeBlur(coverageTex, here);
#endif
}
