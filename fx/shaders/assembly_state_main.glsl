void main()
{
    fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0);
}
