#version 440

// One instance per dot: a quad around the point, kDotSize pixels wide.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 position;
layout(location = 2) in uint color;

layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_coord;

layout(std140, binding = 0) uniform buf {
    float xStart;
    float xEnd;
    float valueLow;
    float valueHigh;
    float mode;
    float pixelWidth;
    float pixelHeight;
};

const float kDotSize = 6.0;

void main()
{
    float x = ((position.x - xStart) / (xEnd - xStart)) * 2.0 - 1.0;
    float y = ((position.y - valueLow) / (valueHigh - valueLow)) * 2.0 - 1.0;
    vec2 offset = corner * kDotSize * 2.0 / vec2(pixelWidth, pixelHeight);
    gl_Position = vec4(x + offset.x, y + offset.y, 0.0, 1.0);
    v_coord = corner + vec2(0.5);
    v_color = vec4(float((color >> 24u) & 0xffu), float((color >> 16u) & 0xffu),
                   float((color >> 8u) & 0xffu), float(color & 0xffu)) / 255.0;
}
