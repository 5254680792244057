#version 410 core
// Body motion physics on the field grid, one of two identical stages: both
// compute the whole solution from the same inputs and each keeps half of it,
// because one pass writes one target.
//   stage 0 → spring velocity (rg), this frame's soft mask (b) and luma (a);
//   stage 1 → body velocity (rg, uv per second), spring displacement (ba, uv).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
uniform float stage;

const float PI = 3.14159265358979;
// Natural frequency 1.6 Hz; damping ratio 0.35 leaves a visible overshoot.
const float kStiffness = 101.0;
const float kDampingRatio = 0.35;

// Mostly the soft mask, a little brightness: the body's outline moves it.
float signalNow(vec2 p)
{
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

float signalBefore(vec2 p)
{
    vec4 v = texture(physVTex, p);
    return 0.75 * v.b + 0.25 * v.a;
}

// Lucas-Kanade over a 5 x 5 window with Tikhonov regularisation, in uv per
// second. tr (the structure in the window) comes back for the confidence.
vec2 measuredVelocity(vec2 e, out float tr)
{
    float sxx = 0.0;
    float sxy = 0.0;
    float syy = 0.0;
    float sxt = 0.0;
    float syt = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * e * 1.5;
            vec2 g = vec2((signalNow(q + vec2(e.x, 0.0)) - signalNow(q - vec2(e.x, 0.0))) / (2.0 * e.x),
                          (signalNow(q + vec2(0.0, e.y)) - signalNow(q - vec2(0.0, e.y))) / (2.0 * e.y));
            float t = (signalNow(q) - signalBefore(q)) / dt;
            float w = exp(-float(i * i + j * j) * 0.25);
            sxx += g.x * g.x * w;
            sxy += g.x * g.y * w;
            syy += g.y * g.y * w;
            sxt += g.x * t * w;
            syt += g.y * t * w;
        }
    }
    tr = sxx + syy;
    float lambda = 0.02 * tr + 0.001;
    float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
    vn = clamp(vn, -4.0, 4.0);
    // Keying and sensor noise do not count as motion.
    return vn * smoothstep(0.03, 0.09, length(vn));
}

// Velocities of the eight neighbours, the body counting more than empty space.
vec2 neighbourVelocity(vec2 e)
{
    vec2 sum = vec2(0.0);
    float weights = 0.0;
    for (int k = 0; k < 8; ++k) {
        float angle = 2.0 * PI * float(k) / 8.0;
        vec2 q = uv + vec2(cos(angle), sin(angle)) * e * 2.5;
        float wm = 0.3 + texture(fieldTex, q).g;
        sum += texture(physTex, q).rg * wm;
        weights += wm;
    }
    return sum / weights;
}

void main()
{
    vec2 e = fieldTexel;
    bool warmed = warm > 0.5;
    vec4 here = texture(fieldTex, uv);
    vec4 phys = texture(physTex, uv);
    vec2 old = phys.rg;

    float tr = 0.0;
    vec2 vn = measuredVelocity(e, tr);
    // Only where there is structure to track.
    float confidence = warmed ? smoothstep(20.0, 200.0, tr) : 0.0;

    // The body keeps its velocity longer than empty space.
    float inside = smoothstep(0.3, 0.7, here.g);
    float keep = exp(-dt * mix(4.0, 1.5, inside));
    vec2 carried = mix(neighbourVelocity(e), old, 0.35) * keep;
    vec2 vel = warmed ? mix(carried, vn, 0.6 * confidence) : vec2(0.0);

    // One semi-implicit Euler step of a damped spring driven by the body's
    // acceleration: riders lag when the body starts and overshoot when it stops.
    vec2 acc = clamp((vel - old) / dt, -6.0, 6.0);
    float damping = 2.0 * kDampingRatio * sqrt(kStiffness);
    vec2 d0 = phys.ba;
    vec2 u = texture(physVTex, uv).rg;
    vec2 sv = u + (-kStiffness * d0 - damping * u - 3.0 * inertia * acc) * dt;
    vec2 d = clamp(d0 + sv * dt, -0.08, 0.08);

    if (stage < 0.5) {
        fragColor = vec4(warmed ? sv : vec2(0.0), here.g, here.a);
    } else {
        fragColor = vec4(vel, warmed ? d : vec2(0.0));
    }
}
