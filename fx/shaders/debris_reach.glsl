// Where a piece shows on screen and how far from its centre it can touch a
// pixel. Pieces are seen in a shallow 3D space from two picture heights away.
uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mLife;
uniform float mQuant;
uniform float mTwinkle;

const float DCAM = 2.0;

struct Reach {
    vec2 cp;     // projected centre, P space
    vec2 vP;     // projected velocity, P space per second
    float spd;
    float sz0;   // projected size
    float ext;   // reach radius: the render never looks further
    float persp;
};

Reach pieceReach(vec4 s0, vec4 s2, vec4 s3)
{
    Reach r;
    vec2 ctr = vec2(aspect * 0.5, 0.5);
    r.persp = DCAM / max(DCAM + s3.x, 0.35);
    r.cp = ctr + (vec2(s0.x * aspect, s0.y) - ctr) * r.persp;
    r.vP = vec2(s0.z * aspect, s0.w) * r.persp;
    r.spd = length(r.vP);
    r.sz0 = s2.x * r.persp;
    r.ext = r.sz0 * (1.0 + mStretch * r.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + r.spd * lastDt * 1.5;
    return r;
}

// The reach is one radius for every shape and age; most pieces cover far
// less of it. Beyond `core` of `centre` a piece's coverage stays at most
// 0.0008, below the 0.001 a piece needs to be drawn at all, so skipping a
// pixel there changes no pixel (the reach still cuts where it did).
struct Bounds {
    vec2 centre;
    float core;
};

// The most coverage m a piece of `shape` can have at r, the length of the
// offset its shape is cut from in units of its size, before the end-of-life
// blur and the fades: 1 inside a hard outline and 0 beyond it, a falling
// tail for gas, light and sparks. It never rises with r. len: how far a
// drop or a spark stretches along its travel.
float shapeCoverage(int shape, float r, float grow, float len, float twinkleLift)
{
    if (shape == 0) return r < 0.95 ? 1.0 : 0.0;  // the chunk's outline reaches 0.72 + 0.14 + 0.08
    if (shape == 1) return r < 0.83 ? 1.0 : 0.0;  // polygon corners at 0.82
    if (shape == 2) return r < 1.09 ? 1.0 : 0.0;  // the leaf's tip at 1, its half width at most 0.42
    if (shape == 3) return r < len ? 1.0 : 0.0;   // the drop's rim at 1, stretched by len
    if (shape == 4) {
        // Three lobes centred 0, 0.45 and 0.4 out, shared by grow^2.
        float a = max(r - 0.45, 0.0);
        float b = max(r - 0.4, 0.0);
        return 0.32 * (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * a * a) + 0.6 * exp(-3.5 * b * b)) / (grow * grow);
    }
    if (shape == 5) {
        // Core and flares under 2 exp(-1.5 r^2) (a negative twinkle weight
        // can lift the sine's mix above 1), then the halo.
        return 2.0 * (1.0 + 0.9 * twinkleLift) * exp(-1.5 * r * r) + 0.18 / (1.0 + 10.0 * r * r);
    }
    if (shape == 6) {
        // Nothing beyond len along the streak; across it exp(-6 q^2).
        return (1.0 + 0.6 * twinkleLift) * exp(-6.0 * max(r * r - len * len, 0.0));
    }
    return r < 1.0 ? 1.0 : 0.0;  // a grain of radius 1; a pixel square of half side 0.7
}

Bounds pieceBounds(Reach r, vec4 s1, vec4 s2, int shapeIn)
{
    int shape = clamp(shapeIn, 0, 8);
    float life = s1.x;
    float age = (1.0 - life) * mLife;
    float ph = s2.y;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float grow = 1.0 + mExpand * (1.0 - life);
    float sz = r.sz0 * grow * (1.0 + 0.35 * endB);
    float blurLen = r.spd * lastDt * 0.5 / max(sz, 1e-4);
    // Everything the coverage is finally multiplied by is at most this.
    float fade = (1.0 - 0.85 * endB) * smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    float twinkleLift = max(-mTwinkle, 0.0);
    float len = shape == 3 ? 1.0 + mStretch * r.spd * 8.0 + blurLen : 1.0 + 14.0 * mStretch * r.spd + blurLen;

    Bounds b;
    // How far the offset the shape is cut from can be from dp0 = P - centre:
    // motion blur squeezes it along the travel by up to 1 + blurLen (drops and
    // sparks stretch themselves instead), a snapped piece is cut around its cell.
    float squeeze = shape == 3 || shape == 6 ? 1.0 : 1.0 + blurLen;
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        b.centre = (floor(r.cp / q) + 0.5) * q;
        squeeze = 1.0;
    } else {
        b.centre = r.cp + vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + ph), 0.0) * r.persp;
    }
    // Beyond this the reach cuts everything anyway.
    float scale = sz * squeeze;
    float far = r.ext + length(b.centre - r.cp) + 1e-4;
    if (scale < 1e-7) {
        b.core = far;
        return b;
    }
    // The least r where the coverage, with all the blur can add (in step with
    // how far the end has come), is at most 0.0008, by halving.
    float lo = 0.0;
    float hi = far / scale;
    for (int k = 0; k < 20; ++k) {
        float mid = 0.5 * (lo + hi);
        float m = fade * (shapeCoverage(shape, mid, grow, len, twinkleLift) + 0.2975 * endB * exp(-1.6 * mid * mid));
        if (m <= 0.0008)
            hi = mid;
        else
            lo = mid;
    }
    b.core = hi * scale;
    return b;
}
