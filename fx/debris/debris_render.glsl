#version 410 core
// needs: debris_hash.glsl debris_reach.glsl
// The final picture of a debris frame where pieces are: the effect's output
// with every live piece drawn as a small lit object in front of or behind
// it. SHAPE is the material's shape, fixed per program, and FLUTTER, SNAP
// and LIT 0 leave out the fluttering, the snap to a grid and the lighting
// like an object where the material never does them: software rasterisers
// run every branch of a shader for every pixel, so only what the material
// does is compiled in. Each pixel visits
// only the pieces its screen tile's list holds; fullLoop visits all 96 at
// every pixel with the reach test alone (the same picture, for checks).
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D boundsTex;
uniform sampler2D tileTex;
uniform float tileSize;
uniform float ptime;
uniform float mAdditive;
uniform vec2 origin;
uniform vec2 outSize;
uniform float fullLoop;

// The resting direction of the studio key light, deliberately not renormalised.
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);

vec2 uv;
vec2 P;
vec4 front;
vec4 back;
vec3 glowF;
vec3 glowB;
float floorShadow;
const bool shiny = SHAPE == 1 || SHAPE == 3 || SHAPE == 8;
vec3 envColour;
vec3 floorColour;

vec3 unpm(vec4 x, vec3 fallback)
{
    return x.a > 1e-3 ? x.rgb / x.a : fallback;
}

// An angle defined everywhere, so that every GPU agrees at the origin.
float satan(float y, float x)
{
    return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x);
}

// Light bounced from the effect around the pixel; the same for every piece.
vec3 environment()
{
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    return unpm(envS / 4.0, vec3(0.0)) * min(envS.a / 4.0 + 0.15, 1.0);
}

vec4 tileSample(vec2 T, vec2 s)
{
    return texture(atlasTex, (T + s) / vec2(12.0, 8.0));
}

void drawPiece(int i)
{
    vec4 s0 = texelFetch(s0Tex, ivec2(i, 0), 0);
    vec4 s1 = texelFetch(s1Tex, ivec2(i, 0), 0);
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    vec4 s3 = texelFetch(s3Tex, ivec2(i, 0), 0);
    Reach r = pieceReach(s0, s2, s3);
    float life = s1.x;
    float z = s3.x;
    vec2 dp0 = P - r.cp;
    if (dot(dp0, dp0) > r.ext * r.ext || life <= 0.0) return;

    float fi = float(i);
    float age = (1.0 - life) * mLife;
    float ph = s2.y;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = r.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    vec2 vP = r.vP;
    float spd = r.spd;

#if FLUTTER
    vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + ph), 0.0) * r.persp;
#else
    vec2 dp = dp0;
#endif
    // One frame of shutter: squeezed along the direction of travel.
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
    if (spd > 1e-4 && SHAPE != 3 && SHAPE != 6) {
        vec2 e = vP / spd;
        dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
    }
#if SNAP
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        dp = P - (floor(r.cp / q) + 0.5) * q;
    }
#endif

    float ang = s1.z;
    float tilt = s3.z;
#if FLUTTER
    if (mFlutW > 0.0) {
        ang += 0.7 * sin(mFlutW * age + 1.3 * ph);
        tilt += 0.9 * sin(0.7 * mFlutW * age + ph);
    }
#endif
    float ct = cos(tilt);
    // Seen edge-on a piece foreshortens; leaves glide mostly face-on.
    float fore = max(abs(ct), SHAPE == 2 ? 0.38 : 0.2);
    float ca = cos(ang);
    float sa = sin(ang);
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);

    float st = sin(tilt);
    vec3 n = normalize(vec3(ca * st, sa * st, ct));
    float dif = abs(dot(n, Lk));
    float backside = ct < 0.0 ? 0.62 : 1.0;
    vec3 env = envColour;

    float m = 0.0;
    float thick = 0.0;
    float emissive = 0.0;
    vec2 T = vec2(float(i - (i / 12) * 12), float(i / 12));
    vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    vec4 pc = vec4(0.0);

#if SHAPE == 0
    {
        // Irregular chunk.
        float th = satan(lf.y, lf.x);
        float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
        float rad = length(lf);
        m = 1.0 - smoothstep(rr - 0.06, rr, rad);
        thick = 0.35 * smoothstep(rr - 0.12 - 0.25 * (1.0 - fore), rr - 0.04, rad);
        pc = tileSample(T, tuv);
    }
#elif SHAPE == 1
    {
        // Faceted polygon of 3 to 5 sides; the cut edge catches light.
        float nn = 3.0 + floor(fract(0.37 * ph) * 3.0);
        float th = satan(lf.y, lf.x) + ph;
        float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
        float rad = length(lf);
        m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, rad);
        thick = smoothstep(0.82 * rp - 0.1 - 0.35 * (1.0 - fore), 0.82 * rp - 0.02, rad);
        pc = tileSample(T, tuv);
        pc.rgb += 0.3 * thick * pc.a;
    }
#elif SHAPE == 2
    {
        // Leaf with a midrib.
        float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
        m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * (abs(lf.y) <= 1.0 ? 1.0 : 0.0);
        thick = 0.25 * smoothstep(w - 0.1, w - 0.02, abs(lf.x));
        pc = tileSample(T, tuv);
        pc.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
        pc.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * pc.a;
    }
#elif SHAPE == 3
    {
        // Droplet: a small clear sphere stretched along its travel.
        vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
        vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
        float rad = length(q);
        m = 1.0 - smoothstep(0.85, 1.0, rad);
        vec3 body = unpm(tileSample(T, vec2(0.5)), vec3(0.6));
        vec3 nd = vec3(0.9 * q, sqrt(max(1.0 - 0.81 * dot(q, q), 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        vec3 col = mix(1.05 * body + 0.08, env + 0.6 * body + 0.25, fr);
        col += 1.6 * pow(max(reflect(-Lk, nd).z, 0.0), 50.0);
        pc = vec4(col, 0.85 + 0.15 * fr);
        n = nd;
        dif = 1.0;
        backside = 1.0;
    }
#elif SHAPE == 4
    {
        // Gas cloud: three soft lobes rolling around each other.
        float rot = age * (0.6 + 0.4 * fract(ph));
        vec2 o1 = 0.45 * vec2(cos(ph + rot), sin(ph + rot));
        vec2 o2 = 0.4 * vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot));
        float rad = length(l);
        vec2 d1 = l - o1;
        vec2 d2 = l - o2;
        m = 0.32 * (exp(-2.2 * rad * rad) + 0.7 * exp(-3.0 * dot(d1, d1)) + 0.6 * exp(-3.5 * dot(d2, d2)));
        pc = vec4(unpm(tileSample(T, clamp(0.15 * l + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
        emissive = mAdditive;
    }
#elif SHAPE == 5
    {
        // Light point with a twinkle and a cross flare.
        float rad = length(l);
        float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
        m = (exp(-14.0 * rad * rad) + 0.5 * (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) +
                                             exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x))) *
            mix(1.0, tw, mTwinkle);
        pc = vec4(mix(unpm(tileSample(T, vec2(0.5)), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        emissive = 1.0;
    }
#elif SHAPE == 6
    {
        // Spark streak, cooling from white through orange to red.
        vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
        vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        float len = 1.0 + 14.0 * mStretch * spd + blurLen;
        float along = clamp(q.x / len, -1.0, 0.3);
        m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len)) *
            mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
        float cool = smoothstep(0.0, 1.0, age / max(mLife, 1e-3));
        vec3 hot = mix(unpm(tileSample(T, vec2(0.5)), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
        pc = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
        emissive = 1.0;
    }
#elif SHAPE == 7
    {
        // Grain.
        m = 1.0 - smoothstep(0.7, 1.0, length(l));
        pc = vec4(unpm(tileSample(T, vec2(0.5)), vec3(0.7)) * (0.8 + 0.4 * h21(vec2(fi, 3.0))), 1.0);
    }
#else
    {
        // Pixel square, redrawn 15 times a second; some drop out for a slot.
        if (h21(vec2(fi, floor(15.0 * ptime))) < 0.18) return;
        vec2 lq = dp / sz;
        float edge = max(abs(lq.x), abs(lq.y));
        m = edge <= 0.7 ? 1.0 : 0.0;
        thick = edge >= 0.55 ? 0.4 : 0.0;
        pc = tileSample(T, clamp(0.5 * lq + 0.5, 0.02, 0.98));
    }
#endif

    // Lit like an object in the room.
#if LIT
    if (emissive < 0.5 && SHAPE != 3) {
        vec3 alb = unpm(pc, vec3(0.5));
        float nearFloor = exp(-10.0 * max(s0.y - 0.03, 0.0));
        vec3 floorBounce = floorColour * 0.25 * nearFloor;
        vec3 col = alb * (0.34 + 0.8 * dif) * backside + 0.45 * env * alb + floorBounce * alb;
        col = mix(col, 0.55 * col, thick);
        if (shiny) col += 0.8 * pow(max(reflect(-Lk, n).z, 0.0), 40.0);
        pc = vec4(min(col, vec3(1.0)) * pc.a, pc.a);
    }
#endif
    pc.rgb *= 0.72 + 0.56 * fract(3.17 * ph);
    if (SHAPE == 4) {
        float grow = 1.0 + mExpand * (1.0 - life);
        m /= grow * grow;
    }
    if (SHAPE == 5) m += 0.18 / (1.0 + 10.0 * dot(l, l));

    // The last part of its life melts into a soft blur.
    float blob = 0.85 * exp(-1.6 * dot(lf, lf));
    m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);
    float dof = clamp(0.35 * abs(z), 0.0, 0.6);
    m *= 1.0 - 0.35 * dof;
    if (z > 0.0) pc.rgb *= 1.0 - clamp(0.18 * z, 0.0, 0.45);
    m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    if (m <= 0.001) return;

    bool inFront = z < -0.05;
    if (emissive > 0.0) {
        vec3 glow = pc.rgb * m * emissive;
        if (inFront)
            glowF += glow;
        else
            glowB += glow;
        pc *= 1.0 - emissive;
    }
    pc *= m;
    if (inFront)
        front = pc + front * (1.0 - pc.a);
    else
        back = pc + back * (1.0 - pc.a);
}

// The pieces of the pixel's list not yet passed: bit (i mod 24) of
// channel (i div 24). Pops the lowest, or answers -1 when none is left.
uvec4 rest;

int popPiece()
{
    int c = rest.x != 0u ? 0 : (rest.y != 0u ? 1 : (rest.z != 0u ? 2 : 3));
    uint b = c == 0 ? rest.x : (c == 1 ? rest.y : (c == 2 ? rest.z : rest.w));
    if (b == 0u) return -1;
    uint low = b & (~b + 1u);
    rest &= ~(uvec4(equal(ivec4(0, 1, 2, 3), ivec4(c))) * low);
    return c * 24 + findLSB(b);
}

// The next listed piece whose bound holds this pixel, or -1 when the list
// runs out; pieces come in index order. Each pixel looks for its own next
// piece, so pixels a piece cannot touch pass it for the cost of a test
// instead of running the whole piece beside their neighbours.
int nextPiece()
{
    for (int guard = 0; guard < 96; ++guard) {
        int i = popPiece();
        if (i < 0 || fullLoop > 0.5) return i;
        vec4 bound = texelFetch(boundsTex, ivec2(i, 1), 0);
        vec2 dc = P - bound.xy;
        if (dot(dc, dc) <= bound.z * bound.z) return i;
    }
    return -1;
}

// The darkest contact shadow any listed piece lays on the floor strip.
float floorShadowOf(uvec4 listed)
{
    float shadow = 0.0;
    rest = listed;
    for (int guard = 0; guard < 96 && uv.y < 0.08; ++guard) {
        int i = popPiece();
        if (i < 0) break;
        float cx = texelFetch(boundsTex, ivec2(i, 0), 0).x;
        vec4 caster = texelFetch(boundsTex, ivec2(i, 2), 0);
        vec2 sp = vec2(P.x - cx, (P.y - 0.03) * 5.0);
        shadow = max(shadow, exp(-dot(sp, sp) / caster.y) * caster.x);
    }
    return shadow;
}

void main()
{
    uv = (gl_FragCoord.xy - origin) / outSize;
    vec4 f = texture(fxTex, uv);
    P = vec2(uv.x * aspect, uv.y);
    front = vec4(0.0);
    back = vec4(0.0);
    glowF = vec3(0.0);
    glowB = vec3(0.0);
    // Per pixel, not per piece: a software rasteriser would run a lazy
    // look-up inside the loop on every pass.
    envColour = vec3(0.0);
    floorColour = vec3(0.0);
#if LIT || SHAPE == 3
    envColour = environment();
#endif
#if LIT
    floorColour = unpm(texture(fxTex, vec2(uv.x, 0.04)), envColour);
#endif

    // A loop that tests its end after the body: a software rasteriser runs a
    // loop's body at least once, so this costs one idle piece only where no
    // pixel of a block has any.
    vec4 lists = vec4(16777215.0);
    if (fullLoop < 0.5) lists = texelFetch(tileTex, ivec2((gl_FragCoord.xy - origin) / tileSize), 0);
    uvec4 listed = uvec4(lists);
    floorShadow = floorShadowOf(listed);
    rest = listed;
    int piece = nextPiece();
    do {
        if (piece >= 0) drawPiece(piece);
        piece = nextPiece();
    } while (piece >= 0);

    vec4 gB = vec4(glowB, clamp(max(glowB.r, max(glowB.g, glowB.b)), 0.0, 1.0));
    vec4 gF = vec4(glowF, clamp(max(glowF.r, max(glowF.g, glowF.b)), 0.0, 1.0));
    vec4 behind = back + gB * (1.0 - back.a);
    behind = behind + vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    // The effect covers whatever is behind it; pieces flying at the camera pass in front.
    vec4 res = f + behind * (1.0 - f.a);
    vec4 infront = front + gF * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    o.a = clamp(o.a, 0.0, 1.0);
    fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
