#version 410 core
// needs: temporal_restart.glsl physics_spring_step.glsl
// Body motion physics on the field grid, all but the spring's step, which
// the spring pass takes from these two targets (full floats):
//   target 0: this frame's body velocity (rg, uv per second) and the
//             acceleration of this piece of body (ba, uv per second squared);
//   target 1: the spring's displacement (rg, uv) and velocity (ba, uv per
//             second) where this piece of body was a frame ago, smoothed
//             over its neighbours.
// The move comes from the coarse estimate refined here by one Lucas-Kanade
// step; the velocity and the spring state are carried with the body (read
// where that piece of body was a frame ago), so steady motion leaves the
// spring at rest and only starts and stops drive it.
// Built with FX_STEP_SPRING,
// the pass steps the spring itself, driven by this piece's acceleration as
// the spring pass is up to Inertia 1, and writes the physics pair's two
// targets instead: the same texels, one pass and no intermediates fewer.
in vec2 uv;
#ifdef FX_STEP_SPRING
layout(location = 0) out vec4 physOut;
layout(location = 1) out vec4 springOut;
uniform float inertia;
#else
layout(location = 0) out vec4 motionOut;
layout(location = 1) out vec4 stateOut;
#endif
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform sampler2D coarseTex;  // rg move in field texels per frame, b/a confidences
uniform sampler2D gradTex;    // r signal, gb its gradient per field texel
uniform sampler2D signalBeforeTex;  // the previous frame's signal (r)
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float texelAspect;  // a field texel's height over its width, on the picture

// How much of a confident measurement the velocity takes per frame: the
// velocity is smoothed in time before its change drives the spring, so
// frame-to-frame noise does not kick it, yet follows a person's start
// within a few frames (slower, and the velocity lags the body so far that
// the inertia hardly shows on a walking figure; faster, and noise breaks
// the lines).
const float kMeasureGain = 0.65;

// The previous frame's signal, as its gradient pass kept it.
float signalBefore(vec2 p)
{
    return texture(signalBeforeTex, p).r;
}

// Eigenvalues of the structure tensor of the signal's change per field
// texel, a weighted mean over the window. Set high, only sharp edges count,
// the rest of a figure's limbs and trunk leans on carried velocity that lags
// the body, and the inertia fades on a walking figure.
float confidence(float eigenvalue)
{
    return smoothstep(0.25e-4, 0.5e-3, eigenvalue);
}

// The rest of the move after the better of two guesses (the coarse level's
// and the move this piece of body made last frame), in field texels per
// frame, over a cross of five taps: the centre, and one and a half texels
// out along each axis, where each filtered fetch is the mean of the two
// texels it falls between. Five, not a 3 x 3 window's nine: every tap is
// read three times, and this is the costliest draw of the fields. The guess
// whose warped previous signal matches this frame's better wins: the coarse
// level can alias on fine texture, and last frame's move knows nothing of a
// start. conf is the confidence as a matrix: full where the structure is
// two-dimensional, only across the edge along a lone edge.
const vec2 kWindow[5] = vec2[5](vec2(0.0, 0.0), vec2(1.5, 0.0), vec2(-1.5, 0.0), vec2(0.0, 1.5), vec2(0.0, -1.5));
// exp(-d * d / 2) at each tap's distance in window steps (0 or 1).
const float kWindowWeight[5] = float[5](1.0, 0.60653066, 0.60653066, 0.60653066, 0.60653066);

vec2 refinedMove(vec2 e, vec2 coarseGuess, vec2 lastGuess, out mat2 conf, out float strong)
{
    vec2 backA = -coarseGuess * e;
    vec2 backB = -lastGuess * e;
    float sxx = 0.0, sxy = 0.0, syy = 0.0, sw = 0.0;
    vec2 btA = vec2(0.0), btB = vec2(0.0);
    float errA = 0.0, errB = 0.0;
    for (int k = 0; k < 5; ++k) {
        vec2 q = uv + kWindow[k] * e;
        vec3 sg = texture(gradTex, q).rgb;
        vec2 g = sg.gb;
        float now = sg.r;
        float tA = now - signalBefore(q + backA);
        float tB = now - signalBefore(q + backB);
        float w = kWindowWeight[k];
        sxx += g.x * g.x * w;
        sxy += g.x * g.y * w;
        syy += g.y * g.y * w;
        btA += g * tA * w;
        btB += g * tB * w;
        errA += tA * tA * w;
        errB += tB * tB * w;
        sw += w;
    }
    bool useLast = errB < errA;
    vec2 guess = useLast ? lastGuess : coarseGuess;
    vec2 bt = (useLast ? btB : btA) / sw;
    float sxt = bt.x, syt = bt.y;
    sxx /= sw; sxy /= sw; syy /= sw;
    float tr = sxx + syy;
    float lambda = 0.02 * tr + 1.0e-6;
    float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    vec2 rest = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1.0e-12);
    rest = clamp(rest, -1.5, 1.5);

    float halfGap = sqrt(max(0.25 * (sxx - syy) * (sxx - syy) + sxy * sxy, 0.0));
    strong = confidence(0.5 * tr + halfGap);
    float weak = confidence(0.5 * tr - halfGap);
    // Direction of the stronger structure (across the edge).
    vec2 towards = vec2(0.5 * (sxx - syy) + halfGap, sxy);
    vec2 across = dot(towards, towards) > 1.0e-20 ? normalize(towards)
                                                  : (syy > sxx ? vec2(0.0, 1.0) : vec2(1.0, 0.0));
    mat2 a = outerProduct(across, across);
    conf = strong * a + weak * (mat2(1.0) - a);
    return guess + rest;
}

void main()
{
    vec2 e = fieldTexel;
    bool warmed = fxWarm(warm);
    // This texel's own values, at its centre: read unfiltered.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 here = texelFetch(fieldTex, texel, 0);
    vec4 coarse = texture(coarseTex, uv);

    vec2 prior = texelFetch(physTex, texel, 0).rg;
    mat2 conf;
    float strongHere;
    vec2 move = refinedMove(e, coarse.rg, prior * dt / e, conf, strongHere);
    // Where the window here has no structure, the coarse level's wider one
    // may stand in: fully where it saw structure both ways, else only along
    // its move, which along a lone edge is across the edge.
    float coarseLength = length(coarse.rg);
    vec2 coarseDir = coarseLength > 1.0e-3 ? coarse.rg / coarseLength : vec2(1.0, 0.0);
    mat2 along = outerProduct(coarseDir, coarseDir);
    float alongConf = coarseLength > 1.0e-3 ? coarse.b : coarse.a;
    conf += (1.0 - strongHere) * (alongConf * along + coarse.a * (mat2(1.0) - along));
    if (!warmed) conf = mat2(0.0);

    vec2 vn = clamp(move * e / dt, -4.0, 4.0);
    // Keying and sensor noise do not count as motion. The gate measures the
    // move on the picture, in field texel widths, not in uv: on a wide grid a
    // uv of height is many texels, and a gate in uv would let tiny vertical
    // noise through. Texels are square unless the layer is so tall that the
    // grid's rows ran out; then a texel's height counts as what it covers.
    vn *= smoothstep(12.0, 32.0, length(move * vec2(1.0, texelAspect)) / dt);

    // Where this piece of body was a frame ago.
    vec2 guessVel = prior + conf * (vn - prior);
    vec2 from = uv - guessVel * dt;

    vec4 physBefore = texture(physTex, from);
    vec4 springBefore = texture(physVTex, from);
    vec2 old = physBefore.rg;

    // Neighbours around that place: their velocity fills a body's flat
    // inside from its edges (the body counting more than empty space), and
    // their spring state smooths this one's. Four, on the diagonals two and
    // a half texels out: each filtered fetch there is the mean of a 2 x 2
    // block, so the four sample the ring's four quadrants. The body is
    // weighed by the mask stored with the spring, a frame old like
    // everything else read there, so that each neighbour costs two fetches,
    // not three.
    const float kDiagonal = 2.5 * 0.70710678;
    const vec2 kRing[4] = vec2[4](vec2(kDiagonal, kDiagonal), vec2(-kDiagonal, kDiagonal),
                                  vec2(-kDiagonal, -kDiagonal), vec2(kDiagonal, -kDiagonal));
    vec2 nbr = vec2(0.0);
    float nbrWeight = 0.0;
    vec2 dAround = vec2(0.0);
    vec2 uAround = vec2(0.0);
    for (int k = 0; k < 4; ++k) {
        vec2 q = from + kRing[k] * e;
        vec4 p = texture(physTex, q);
        vec3 spring = texture(physVTex, q).rgb;
        float wm = 0.3 + spring.b;
        nbr += p.rg * wm;
        nbrWeight += wm;
        dAround += p.ba;
        uAround += spring.rg;
    }
    nbr /= nbrWeight;

    // The body keeps its velocity longer than empty space.
    float inside = smoothstep(0.3, 0.7, here.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 carried = mix(nbr, old, 0.35) * keep;
    vec2 vel = warmed ? carried + kMeasureGain * (conf * (vn - carried)) : vec2(0.0);

    vec2 acc = clamp((vel - old) / dt, -6.0, 6.0);
    vec4 motion = vec4(vel, acc);
    vec4 state = vec4(0.5 * physBefore.ba + 0.125 * dAround, 0.5 * springBefore.rg + 0.125 * uAround);
#ifdef FX_STEP_SPRING
    fxSpringStep(here, motion, state, acc, dt, inertia, warmed, physOut, springOut);
#else
    motionOut = motion;
    stateOut = state;
#endif
}
