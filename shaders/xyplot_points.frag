#version 440

layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_coord;

layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    float xStart;
    float xEnd;
    float valueLow;
    float valueHigh;
    float mode;
    float pixelWidth;
    float pixelHeight;
};

// A round dot that fades from its centre to its rim.
void main()
{
    vec2 c = v_coord - vec2(0.5);
    float dist = length(c);
    if (mode > 0.5) {
        if (dist > 0.5)
            discard;
        fragColor = vec4(v_color.rgb, v_color.a * (1.0 - 2.0 * dist));
    } else {
        fragColor = v_color;
    }
}
