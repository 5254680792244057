#version 410 core
// One axis of the mask's two separable Gaussians: a small one (9 taps,
// sigma 2 texels) into g and a large one (15 taps at stride 3) into b. The
// horizontal pass blurs r; the vertical pass blurs what the horizontal left
// in g and b. r and a pass through.
//
// The small blur's neighbouring taps are read in pairs (1 and 2, 3 and 4 on
// each side): one linear-filtered fetch placed between the two texels by
// their weights returns their weighted mean, so 9 taps cost 5 fetches. The
// large blur's taps lie three texels apart, beyond what filtering can join,
// so they are read unfiltered, like the centre. Clamp to edge holds for the
// pairs as for single taps: a texel past the edge reads the edge texel.
// The source and the target have the same size.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;          // one texel along the axis, in uv
uniform float passIndex;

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

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(src, 0) - 1;
    bool horizontal = passIndex < 0.5;
    ivec2 axis = horizontal ? ivec2(1, 0) : ivec2(0, 1);
    vec4 base = texelFetch(src, here, 0);

    // Only one channel of each fetch is blurred; picking it first keeps the
    // sums scalar.
    vec4 near = texture(src, uv + dir * kAtNear) + texture(src, uv - dir * kAtNear);
    vec4 far = texture(src, uv + dir * kAtFar) + texture(src, uv - dir * kAtFar);
    float baseSmall = horizontal ? base.r : base.g;
    float small = (baseSmall + kPairNear * (horizontal ? near.r : near.g) + kPairFar * (horizontal ? far.r : far.g))
                  / kSmallTotal;

    float largeSum = horizontal ? base.r : base.b;
    for (int i = 1; i <= 7; ++i) {
        ivec2 step = axis * (3 * i);
        vec4 pair = texelFetch(src, clamp(here + step, ivec2(0), last), 0)
                    + texelFetch(src, clamp(here - step, ivec2(0), last), 0);
        largeSum += kLarge[i] * (horizontal ? pair.r : pair.b);
    }

    fragColor = vec4(base.r, small, largeSum / kLargeTotal, base.a);
}
