// One semi-implicit Euler step of the damped spring the body's acceleration
// drives, shared by the spring pass and the physics pass that steps the
// spring itself (below Inertia 1, where no body-scale drive is needed).
// Riders lag when the body starts and overshoot when it stops.
//   here:   the mask field texel (g soft mask, a luma);
//   motion: this frame's velocity (rg, uv per second) and acceleration (ba);
//   state:  the spring's displacement (rg, uv) and velocity (ba), where this
//           piece of body was a frame ago;
//   acc:    the drive, in uv per second squared.
// Writes the physics pair's texels: physTex (velocity, displacement) and
// physVTex (spring velocity, this frame's soft mask and luma).

// Natural frequency 1.6 Hz; damping ratio 0.35 leaves a visible overshoot.
const float kStiffness = 101.0;
const float kDampingRatio = 0.35;

void fxSpringStep(vec4 here, vec4 motion, vec4 state, vec2 acc, float dt, float inertia, bool warmed,
                  out vec4 physOut, out vec4 springOut)
{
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
