
// ---- The framework's main(): rides the effect on the body's inertia, runs
// the effect, then adds studio 3D and the motion reveal on top. The switches
// keep it from naming parameters this effect does not have.
void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
    if (Inertia > 0.0) {
        vec2 Dm = vec2(0.0);
        if (fxInertiaPre > 0.5) {
            // Big outputs: the low-pass ran once on the field grid.
            Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
        } else {
            // The body's low-pass, per pixel.
            float aspYX = resolution.y / max(resolution.x, 1.0);
            for (int k = 0; k < 9; k++) Dm += inertiaD(uv0 + fxGoldenTap(k, aspYX)) * fxGoldenTapWeight(k);
            Dm /= 10.0;
        }
        // At most 0.02 uv of travel, and a dead zone below 0.0015 so that
        // field noise does not make a still picture shimmer.
        float dl = length(Dm);
        if (dl > 0.02) Dm *= 0.02 / dl;
        Dm *= smoothstep(0.0015, 0.005, dl);
        fxUV = i_uv - Dm * Inertia * maxUV;
    }
#endif
    fxMainKyv();
#if FX_MAKE_3D
    if (Studio_3D > 0.001)
        fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
#endif
#if FX_MOTION_REVEAL
    // Where nothing moves the input shows through; Motion sets how much.
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
    }
#endif
    // The host always receives valid premultiplied colour, whatever the
    // finishing steps made of the effect's output.
    fragColor = safePM(fragColor);
}
