// Where a piece shows on screen and how far from its centre it can touch a
// pixel, shared by the render and the tile lists so that both agree exactly.
// Pieces are seen in a shallow 3D space from two picture heights away.
uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;

const float DCAM = 2.0;

struct Reach {
    vec2 cp;     // projected centre, P space
    vec2 vP;     // projected velocity, P space per second
    float spd;
    float sz0;   // projected size
    float ext;   // reach radius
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
