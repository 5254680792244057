#version 410 core
// needs: temporal_restart.glsl physics_spring_step.glsl
// The spring's step (fxSpringStep) as a pass of its own, written with this frame's velocity to both
// targets of the physics pair at once:
//   target 0 (physTex):  body velocity (rg, uv per second), spring displacement (ba, uv);
//   target 1 (physVTex): spring velocity (rg, uv per second), this frame's soft mask (b) and luma (a).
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
    fxSpringStep(here, motion, state, acc, dt, inertia, warmed, physOut, springOut);
}
