#version 440

layout(location = 0) in vec2 position;
layout(location = 1) in uint color;

layout(location = 0) out vec4 v_color;

layout(std140, binding = 0) uniform buf {
    float xStart;
    float xEnd;
    float valueLow;
    float valueHigh;
    float mode;
};

void main()
{
    float x = ((position.x - xStart) / (xEnd - xStart)) * 2.0 - 1.0;
    float y = ((position.y - valueLow) / (valueHigh - valueLow)) * 2.0 - 1.0;
    gl_Position = vec4(x, y, 0.0, 1.0);
    v_color = vec4(float((color >> 24u) & 0xffu), float((color >> 16u) & 0xffu),
                   float((color >> 8u) & 0xffu), float(color & 0xffu)) / 255.0;
}
