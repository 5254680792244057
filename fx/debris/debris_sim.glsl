#version 410 core
// needs: debris_hash.glsl
// Advances all 96 debris pieces by one frame step. Run as four stages with
// identical inputs; each stage writes one of the four state textures of the
// same new state (one target per pass):
//   stage 0: position xy, velocity xy (uv, uv/s)
//   stage 1: life, gravity, angle, spin
//   stage 2: size, phase seed, spawned flag, life scale
//   stage 3: depth z, depth velocity, tilt, tilt speed
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;

// Difference of the mask's large blur across 0.004 uv on each axis: points
// into the body; its opposite is the outward normal.
vec2 largeBlurGradient(vec2 p)
{
    return vec2(texture(fieldTex, p + vec2(0.004, 0.0)).b - texture(fieldTex, p - vec2(0.004, 0.0)).b,
                texture(fieldTex, p + vec2(0.0, 0.004)).b - texture(fieldTex, p - vec2(0.0, 0.004)).b);
}

void main()
{
    int i = int(gl_FragCoord.x);
    float fi = float(i);
    vec4 s0 = texelFetch(s0Tex, ivec2(i, 0), 0);
    vec4 s1 = texelFetch(s1Tex, ivec2(i, 0), 0);
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    vec4 s3 = texelFetch(s3Tex, ivec2(i, 0), 0);
    vec2 pos = s0.xy;
    vec2 vel = s0.zw;
    float life = s1.x;
    float grav = s1.y;
    float ang = s1.z;
    float spin = s1.w;
    float size = s2.x;
    float ph = s2.y;
    float spawned = 0.0;
    float lifeScale = s2.w;
    float z = s3.x;
    float zv = s3.y;
    float tilt = s3.z;
    float tiltV = s3.w;
    float L = lifeScale > 0.1 ? lifeScale : 1.0;
    float sizeMid = (mSizeMin + mSizeMax) * 0.5;

    if (life > 0.0) {
        // Drag and gravity solved exactly over the step, so the path does
        // not depend on the frame rate; bigger pieces keep their speed longer.
        float tau = max(mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8), 1e-4);
        float k = exp(-dt / tau);
        vec2 g = vec2(0.0, -grav * tau);
        vec2 u = vel;
        vel = g + (u - g) * k;
        vel += vec2(h21(vec2(fi, seed)) - 0.5, h21(vec2(seed, fi + 5.0)) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
               sqrt(dt) * 4.0;
        pos += g * dt + (u - g) * tau * (1.0 - k);

        // Bounce off the moving body, only at the body's depth.
        float age = (1.0 - life) * mLife;
        if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
            vec4 m = texture(fieldTex, pos);
            if (m.r > 0.5) {
                vec2 gn = largeBlurGradient(pos);
                vec2 gP = vec2(gn.x / aspect, gn.y);
                float gLen = length(gP);
                if (gLen > 1e-6) {
                    vec2 n = -gP / gLen;
                    vec2 vP = vec2(vel.x * aspect, vel.y);
                    vec2 bP = texture(physTex, pos).rg * 1.6;
                    bP.x *= aspect;
                    vec2 vr = vP - bP;
                    float vn = dot(vr, n);
                    if (vn < 0.0) {
                        vec2 vt = vr - vn * n;
                        float r = mRest * mCollide;
                        float f = mFric * mCollide;
                        vr = -r * vn * n + vt * (1.0 - f);
                        spin += (vt.x * n.y - vt.y * n.x) * 40.0 * f;
                        tiltV += abs(vn) * 6.0 * f;
                        vel = vec2((bP + vr).x / aspect, (bP + vr).y);
                    }
                    float pen = max((m.g - 0.5) * 0.03, 0.0) + 0.004;
                    pos += vec2(n.x / aspect, n.y) * pen * mCollide;
                }
            }
        }

        // The floor holds falling pieces; drifting ones sink through it.
        if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
            float fy = 0.03 + 0.5 * size;
            if (pos.y < fy) {
                pos.y = fy;
                if (vel.y < 0.0) {
                    vel.y = -vel.y * mRest;
                    if (vel.y < 0.06) vel.y = 0.0;
                    vel.x *= 1.0 - 0.7 * mFric;
                    spin *= 0.4;
                    tiltV *= 0.3;
                }
                vel.x *= exp(-dt * 6.0 * mFric);
                float lying = floor(tilt / 3.14159 + 0.5) * 3.14159;
                tilt += (lying - tilt) * 0.25;
            }
        }

        if (mCollide > 0.0) {
            if (pos.x < 0.0 && vel.x < 0.0) {
                pos.x = 0.0;
                vel.x = -vel.x * mRest;
            }
            if (pos.x > 1.0 && vel.x > 0.0) {
                pos.x = 1.0;
                vel.x = -vel.x * mRest;
            }
        }

        zv *= k;
        z = clamp(z + zv * dt, -1.1, 3.0);
        ang += spin * dt;
        spin *= exp(-dt / 1.5);
        tilt += tiltV * dt;
        tiltV *= exp(-dt / 2.0);
        life -= dt / max(mLife * L, 1e-4);
        if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
    } else if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
        // A free slot looks for a point on the silhouette where the body moves.
        for (int j = 0; j < 24; ++j) {
            float fj = float(j);
            vec2 q = vec2(h21(vec2(1.37 * fi + fj, 1.1 * seed)), h21(vec2(2.11 * fj + fi, 1.7 * seed + 3.0)));
            vec2 bv = texture(physTex, q).rg * 1.6;
            float speed = length(vec2(bv.x * aspect, bv.y));
            float edge = 1.0 - abs(texture(fieldTex, q).b - 0.5) * 2.0;
            float motion = useMotion > 0.5 ? texture(motionTex, q).r : 1.0;
            if (edge < 0.35 || motion < 0.3 || texture(fxTex, q).a < 0.6) continue;
            vec2 gn = largeBlurGradient(q);
            float gLen = length(gn);
            vec2 nout = gLen > 1e-5 ? -gn / gLen : vec2(0.0);
            bool drip = mDrip > 0.0 && nout.y < -0.55 && speed < 0.15;
            if (speed < 0.15 && !drip) continue;
            if (drip && h21(vec2(fi + 3.0, 2.3 * seed)) > 0.25) continue;

            vec4 h = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)), h21(vec2(seed, 3.0 * fi)),
                          h21(vec2(0.7 * seed, fi + 11.0)));
            float strong = smoothstep(0.15, 1.2, speed);
            vec2 B = bv * mInherit * inertia;
            pos = q;
            z = 0.0;
            life = 1.0;
            ang = 0.0;
            tilt = 0.0;
            if (drip) {
                vel = vec2(0.0, -0.05);
                zv = 0.0;
            } else {
                vel = B + nout * mPop * (0.6 + 0.8 * h.z) * (0.5 + strong) * vec2(1.0 / aspect, 1.0) * inertia +
                      (h.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
                zv = (h.w - 0.5) * 2.0 * (1.8 * mPop + 0.15) * (0.4 + strong) * inertia;
            }
            grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * h.x : mG * (0.8 + 0.4 * h.x);
            spin = (h.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
            tiltV = (h.z - 0.5) * 2.0 * (1.2 * mSpin + 0.4) * (0.4 + strong);
            float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
            size = mix(sizeMid, target, strong * abs(mSizeBy)) * (0.65 + 0.7 * h.z);
            size *= exp((h.w - 0.5) * 1.9);
            size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);
            float massK = clamp(size / max(sizeMid, 1e-4), 0.4, 2.5);
            if (!drip) vel = (vel - B) / sqrt(massK) + B * (0.7 + 0.6 * fract(5.3 * h.y));
            lifeScale = 0.6 + 0.8 * fract(7.31 * h.x + h.w);
            ph = 97.0 * h.x;
            spawned = 1.0;
            break;
        }
    }

    if (stage < 0.5)
        fragColor = vec4(pos, vel);
    else if (stage < 1.5)
        fragColor = vec4(max(life, 0.0), grav, ang, spin);
    else if (stage < 2.5)
        fragColor = vec4(size, ph, spawned, lifeScale);
    else
        fragColor = vec4(z, zv, tilt, tiltV);
}
