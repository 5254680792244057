#version 410 core
// One Lucas-Kanade step on the coarse level, starting from a guess: the
// previous signal is read where the guess says each point was, and only the
// rest of the move is solved for. Gradients are the mean of this frame's and
// the warped previous frame's, which keeps the estimate right for moves
// about as large as the edge is wide.
//   rg: displacement in field texels per frame (guess + rest);
//   b, a: confidence along the stronger and the weaker direction of the
//         structure in the window (a lone edge: b high, a low).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D nowTex;     // this frame's signal (r) with its central differences (gb)
uniform sampler2D beforeTex;  // the same of the previous frame's signal
uniform sampler2D guessTex;   // rg displacement in field texels per frame
uniform vec2 levelTexel;      // one coarse texel in uv
uniform vec2 texelRatio;      // field texels per coarse texel
uniform float useGuess;

// The signal at p and its change from one texel back to one texel on, as
// sampling the signal itself at those three places would give: the stored
// differences hold up to the outermost texel centres, and beyond them the
// clamped samples either side meet, so the change fades to 0 over a texel.
vec3 sampleWithChange(sampler2D level, vec2 p)
{
    vec3 s = texture(level, p).rgb;
    vec2 centre = p / levelTexel - 0.5;
    vec2 last = 1.0 / levelTexel - 1.0;
    vec2 outside = max(max(-centre, centre - last), 0.0);
    return vec3(s.r, s.gb * clamp(1.0 - outside, 0.0, 1.0));
}

float confidence(float eigenvalue)
{
    // Structure tensor of gradients per field texel, a weighted mean. The
    // window is wide and mostly inside a body, so its outline weighs little:
    // a body's own outline must count here, or flat insides are left to
    // carried velocity.
    return smoothstep(0.5e-5, 1.0e-4, eigenvalue);
}

void main()
{
    vec2 guess = useGuess > 0.5 ? texture(guessTex, uv).rg : vec2(0.0);
    vec2 back = -guess / texelRatio * levelTexel;
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0, sw = 0.0;
    // Structure of this frame alone: what the confidence rests on, so that
    // an outline that has just gone does not count.
    float nxx = 0.0, nxy = 0.0, nyy = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            // Taps two coarse texels apart: the window spans some 40 field
            // texels, so a body's flat inside still sees its outline.
            vec2 q = uv + vec2(float(i), float(j)) * levelTexel * 2.0;
            vec2 p = q + back;
            vec3 now = sampleWithChange(nowTex, q);
            vec3 before = sampleWithChange(beforeTex, p);
            vec2 gNow = now.yz;
            vec2 g = 0.25 * (gNow + before.yz) / texelRatio;
            float t = now.x - before.x;
            float w = exp(-float(i * i + j * j) * 0.25);
            vec2 n = 0.5 * gNow / texelRatio;
            nxx += n.x * n.x * w;
            nxy += n.x * n.y * w;
            nyy += n.y * n.y * w;
            sxx += g.x * g.x * w;
            sxy += g.x * g.y * w;
            syy += g.y * g.y * w;
            sxt += g.x * t * w;
            syt += g.y * t * w;
            sw += w;
        }
    }
    sxx /= sw; sxy /= sw; syy /= sw; sxt /= sw; syt /= sw;
    float tr = sxx + syy;
    float lambda = 0.02 * tr + 1.0e-6;
    float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    vec2 rest = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1.0e-12);
    // One step never trusts more than a coarse texel and a half.
    rest = clamp(rest, -1.5 * texelRatio, 1.5 * texelRatio);
    nxx /= sw; nxy /= sw; nyy /= sw;
    float halfGap = sqrt(max(0.25 * (nxx - nyy) * (nxx - nyy) + nxy * nxy, 0.0));
    float strong = 0.5 * (nxx + nyy) + halfGap;
    float weak = 0.5 * (nxx + nyy) - halfGap;
    fragColor = vec4(guess + rest, confidence(strong), confidence(weak));
}
