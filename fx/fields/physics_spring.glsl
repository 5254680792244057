#version 410 core
// needs: temporal_restart.glsl
// One semi-implicit Euler step of the damped spring the body's acceleration
// drives, written with this frame's velocity to both targets of the physics
// pair at once:
//   target 0 (physTex):  body velocity (rg, uv per second), spring displacement (ba, uv);
//   target 1 (physVTex): spring velocity (rg, uv per second), this frame's soft mask (b) and luma (a).
// Riders lag when the body starts and overshoot when it stops.
in vec2 uv;
layout(location = 0) out vec4 physOut;
layout(location = 1) out vec4 springOut;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;  // rg velocity, ba this piece's acceleration
uniform sampler2D stateTex;   // rg displacement, ba spring velocity, where this piece was a frame ago
uniform sampler2D driveTex;   // rg the body's acceleration at the scale of the body
uniform float dt;
uniform float warm;
uniform float inertia;

// Natural frequency 1.6 Hz; damping ratio 0.35 leaves a visible overshoot.
const float kStiffness = 101.0;
const float kDampingRatio = 0.35;

void main()
{
    bool warmed = fxWarm(warm);
    vec4 here = texture(fieldTex, uv);
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 motion = texelFetch(motionTex, texel, 0);
    vec4 state = texelFetch(stateTex, texel, 0);

    // The lines see the displacement times Inertia, and the drive grows with
    // Inertia too, so what they see grows as Inertia squared. At 1 each
    // piece of body swings on its own and the lines follow; beyond, a limb's
    // own swing or a noisy estimate at a moving edge tears them from the
    // body around it. So above 1 the drive moves over to the body's
    // acceleration, wholly at 2, and the body swings as one.
    vec2 acc = motion.ba;
    if (inertia > 1.0) acc = mix(texture(driveTex, uv).rg, acc, clamp(2.0 - inertia, 0.0, 1.0));

    // Only the body is driven: nothing drags a wake behind it.
    float onBody = smoothstep(0.15, 0.5, here.g);
    float damping = 2.0 * kDampingRatio * sqrt(kStiffness);
    vec2 d0 = state.rg;
    vec2 u = state.ba;
    vec2 sv = u + (-kStiffness * d0 - damping * u - 3.0 * inertia * onBody * acc) * dt;
    vec2 d = clamp(d0 + sv * dt, -0.08, 0.08);

    physOut = vec4(motion.rg, warmed ? d : vec2(0.0));
    springOut = vec4(warmed ? sv : vec2(0.0), here.g, here.a);
}
