// needs: library_inputs.glsl library_space.glsl library_noise.glsl library_image.glsl library_output.glsl library_studio3d.glsl library_luma.glsl library_golden_taps.glsl
vec2 fxUV;
vec2 fxUV0;
uniform sampler2D revealField;
