// The sources of the display list's built-in programs. Every text begins with a
// line break and holds one statement per line, so that a compiler's line numbers
// in a failure log point at the statement. All rows share one vertex source,
// which maps pixels (origin top left, y down) onto clip space through
// projectionVector = (viewport width / 2, -viewport height / 2).
#include "rt2/render2d/displaylist/BuiltinPrograms.h"

namespace vorel::displaylist {

namespace {

// Dividing by projectionVector gives 0 to 2 across and 0 to −2 down, and adding center shifts both
// into −1 to 1. In an 800 × 600 viewport the vector is (400, −300), so pixel (0, 0) lands on (−1,
// 1) and (800, 600) on (1, −1). Attribute, uniform and varying names are matched by spelling, so
// renaming one here means changing the fragment sources and the code that looks it up.
constexpr const char* vertexSource = R"(
	attribute vec2 aVertexPosition;
	attribute vec2 aTextureCoord;
	attribute vec4 aColor;
	uniform vec2 projectionVector;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	const vec2 center = vec2(-1.0, 1.0);
	void main(void) {
		gl_Position = vec4( (aVertexPosition / projectionVector) + center , 0.0, 1.0);
		vTextureCoord = aTextureCoord;
		vColor = aColor;
	}
)";

// Multiplies all four channels, so a vertex colour meant to fade a premultiplied texture must have
// its rgb scaled by its alpha too.
constexpr const char* textureFragment = R"(
	precision lowp float;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	uniform sampler2D uSampler;
	void main(void) {
		gl_FragColor = texture2D(uSampler, vTextureCoord) * vColor;
	}
)";

// The matrix has to work on straight colour, so the texel is divided by its alpha first and
// multiplied by the new alpha at the end; the test avoids dividing by zero. In `texColor * matrix`
// the vector is a row, so each output channel is the dot product with one matrix column, that is,
// four consecutive values of the uploaded array. colorAdd is added in the 0 to 1 range, and the
// clamp comes before the multiplication so that rgb cannot exceed alpha.
constexpr const char* colorTransformFragment = R"(
	precision mediump float;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	uniform mat4 matrix;
	uniform vec4 colorAdd;
	uniform sampler2D uSampler;
	void main(void) {
		vec4 texColor = texture2D(uSampler, vTextureCoord);
		if (texColor.a > 0.0) {
		texColor = vec4(texColor.rgb / texColor.a, texColor.a);
		}
		vec4 locColor = clamp(texColor * matrix + colorAdd, 0.0, 1.0);
		gl_FragColor = vColor * vec4(locColor.rgb * locColor.a, locColor.a);
	}
)";

// Averages 11 equally weighted taps from −blur to +blur texels around the pixel. A blur of (10, 0)
// on a texture 100 wide gives a step of 0.1 / 5 = 0.02, so the taps run from −0.1 to 0.1 in
// texture coordinates. Blurring both ways takes two draws, one with each component at zero. The
// loop limits are constants because GLSL ES 1.00 guarantees only such loops. Vertex colour is not
// read, so it has no effect here.
constexpr const char* blurFragment = R"(
	precision mediump float;
	uniform vec2 blur;
	uniform sampler2D uSampler;
	varying vec2 vTextureCoord;
	uniform vec2 uTextureSize;
	void main() {
		const int sampleRadius = 5;
		const int samples = sampleRadius * 2 + 1;
		vec2 blurUv = blur / uTextureSize;
		vec4 color = vec4(0, 0, 0, 0);
		vec2 uv = vec2(0.0, 0.0);
		blurUv /= float(sampleRadius);
		for (int i = -sampleRadius; i <= sampleRadius; i++) {
		uv.x = vTextureCoord.x + float(i) * blurUv.x;
		uv.y = vTextureCoord.y + float(i) * blurUv.y;
		color += texture2D(uSampler, uv);
		}
		color /= float(samples);
		gl_FragColor = color;
	}
)";

// Estimates the alpha around each pixel by sampling rings along about twelve directions, seven
// taps each, with weights 6 down to 0. The weights are summed in maxTotalAlpha as they are used,
// so the ratio stays right even if rounding adds or drops the last direction. A random turn per
// pixel, smaller than one direction step, breaks up visible spokes. `inner` at 0 leaves only the
// outer glow, at 1 only the inner one. The 0.0001 floors keep the divisions by alpha defined, and
// the result is written premultiplied.
constexpr const char* glowFragment = R"(
	precision highp float;
	varying vec2 vTextureCoord;
	uniform sampler2D uSampler;
	uniform float dist;
	uniform float angle;
	uniform vec4 color;
	uniform float alpha;
	uniform float blurX;
	uniform float blurY;
	uniform float strength;
	uniform float inner;
	uniform float knockout;
	uniform float hideObject;
	uniform vec2 uTextureSize;
	float random(vec3 scale, float seed) {
		return fract(sin(dot(gl_FragCoord.xyz + seed, scale)) * 43758.5453 + seed);
	}
	void main(void) {
		vec2 px = vec2(1.0 / uTextureSize.x, 1.0 / uTextureSize.y);
		const float linearSamplingTimes = 7.0;
		const float circleSamplingTimes = 12.0;
		vec4 ownColor = texture2D(uSampler, vTextureCoord);
		vec4 curColor;
		float totalAlpha = 0.0;
		float maxTotalAlpha = 0.0;
		float curDistanceX = 0.0;
		float curDistanceY = 0.0;
		float offsetX = dist * cos(angle) * px.x;
		float offsetY = dist * sin(angle) * px.y;
		const float PI = 3.14159265358979323846264;
		float cosAngle;
		float sinAngle;
		float offset = PI * 2.0 / circleSamplingTimes * random(vec3(12.9898, 78.233, 151.7182), 0.0);
		float stepX = blurX * px.x / linearSamplingTimes;
		float stepY = blurY * px.y / linearSamplingTimes;
		for (float a = 0.0; a <= PI * 2.0; a += PI * 2.0 / circleSamplingTimes) {
		cosAngle = cos(a + offset);
		sinAngle = sin(a + offset);
		for (float i = 1.0; i <= linearSamplingTimes; i++) {
		curDistanceX = i * stepX * cosAngle;
		curDistanceY = i * stepY * sinAngle;
		curColor = texture2D(uSampler, vec2(vTextureCoord.x + curDistanceX - offsetX, vTextureCoord.y + curDistanceY + offsetY));
		totalAlpha += (linearSamplingTimes - i) * curColor.a;
		maxTotalAlpha += (linearSamplingTimes - i);
		}
		}
		ownColor.a = max(ownColor.a, 0.0001);
		ownColor.rgb = ownColor.rgb / ownColor.a;
		float outerGlowAlpha = (totalAlpha / maxTotalAlpha) * strength * alpha * (1. - inner) * max(min(hideObject, knockout), 1. - ownColor.a);
		float innerGlowAlpha = ((maxTotalAlpha - totalAlpha) / maxTotalAlpha) * strength * alpha * inner * ownColor.a;
		ownColor.a = max(ownColor.a * knockout * (1. - hideObject), 0.0001);
		vec3 mix1 = mix(ownColor.rgb, color.rgb, innerGlowAlpha / (innerGlowAlpha + ownColor.a));
		vec3 mix2 = mix(mix1, color.rgb, outerGlowAlpha / (innerGlowAlpha + ownColor.a + outerGlowAlpha));
		float resultAlpha = min(ownColor.a + outerGlowAlpha + innerGlowAlpha, 1.);
		gl_FragColor = vec4(mix2 * resultAlpha, resultAlpha);
	}
)";

// Alpha comes from the red channel of the mask, and the colour texture's own alpha is ignored.
// That texture holds straight colour, so rgb is multiplied by the mask to give premultiplied
// output. Discarding, unlike writing a transparent colour, also keeps the fragment from changing
// the stencil buffer. Both samplers use the same coordinates, so the mask must have the same
// layout as the colour texture.
constexpr const char* etcAlphaFragment = R"(
	precision lowp float;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	uniform sampler2D uSampler;
	uniform sampler2D uSamplerAlphaMask;
	void main(void) {
		float alpha = texture2D(uSamplerAlphaMask, vTextureCoord).r;
		if (alpha < 0.0039) { discard; }
		vec4 v4Color = texture2D(uSampler, vTextureCoord);
		v4Color.rgb = v4Color.rgb * alpha;
		v4Color.a = alpha;
		gl_FragColor = v4Color * vColor;
	}
)";

// The mask replaces the alpha that the matrix produced, so the matrix and colorAdd change only the
// visible rgb, not the transparency.
constexpr const char* colorTransformEtcAlphaFragment = R"(
	precision mediump float;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	uniform mat4 matrix;
	uniform vec4 colorAdd;
	uniform sampler2D uSampler;
	uniform sampler2D uSamplerAlphaMask;
	void main(void) {
		float alpha = texture2D(uSamplerAlphaMask, vTextureCoord).r;
		if (alpha < 0.0039) { discard; }
		vec4 texColor = texture2D(uSampler, vTextureCoord);
		if (texColor.a > 0.0) {
		texColor = vec4(texColor.rgb / texColor.a, texColor.a);
		}
		vec4 v4Color = clamp(texColor * matrix + colorAdd, 0.0, 1.0);
		v4Color.rgb = v4Color.rgb * alpha;
		v4Color.a = alpha;
		gl_FragColor = v4Color * vColor;
	}
)";

// Samples no texture, so the bound texture and the texture coordinates do not matter.
constexpr const char* primitiveFragment = R"(
	precision lowp float;
	varying vec2 vTextureCoord;
	varying vec4 vColor;
	void main(void) {
		gl_FragColor = vColor;
	}
)";

} // namespace

// The order must match BuiltinProgram, since the renderer picks rows by number. A new program
// needs an enum value, a row here and a higher builtinProgramCount; a count larger than the rows
// still compiles and leaves null source pointers at the end.
const std::array<BuiltinProgramSource, builtinProgramCount> builtinProgramTable = { {
    { "texture", vertexSource, textureFragment },
    { "colorTransform", vertexSource, colorTransformFragment },
    { "blur", vertexSource, blurFragment },
    { "glow", vertexSource, glowFragment },
    { "etc_alpha", vertexSource, etcAlphaFragment },
    { "colorTransform_etc_alpha", vertexSource, colorTransformEtcAlphaFragment },
    { "primitive", vertexSource, primitiveFragment },
} };

} // namespace vorel::displaylist
