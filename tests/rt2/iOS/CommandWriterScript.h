// The display-list command buffer as a test script writes it: words from 2,
// f64 runs on even words, ASCII strings padded to whole words, then nrUpdate.
// `commandWriterScript` defines Writer; scripts make their own `w`.
#pragma once

namespace vorel::test {

constexpr const char* commandWriterScript = R"JS(
function Writer(words) {
    this.buffer = new ArrayBuffer(words * 4);
    this.i32 = new Int32Array(this.buffer);
    this.f32 = new Float32Array(this.buffer);
    this.f64 = new Float64Array(this.buffer);
    this.u8 = new Uint8Array(this.buffer);
    this.n = 2;
}
// An ASCII string: its bytes, a NUL, padded to whole words.
Writer.prototype.s = function(text) {
    for (var k = 0; k < text.length; ++k)
        this.u8[this.n * 4 + k] = text.charCodeAt(k);
    this.u8[this.n * 4 + text.length] = 0;
    this.n += Math.floor(text.length / 4) + 1;
    return this;
};
Writer.prototype.i = function() {
    for (var k = 0; k < arguments.length; ++k)
        this.i32[this.n++] = arguments[k];
    return this;
};
Writer.prototype.f = function() {
    for (var k = 0; k < arguments.length; ++k)
        this.f32[this.n++] = arguments[k];
    return this;
};
Writer.prototype.d = function() {
    if (this.n % 2)
        this.i32[this.n++] = 0;
    for (var k = 0; k < arguments.length; ++k) {
        this.f64[this.n / 2] = arguments[k];
        this.n += 2;
    }
    return this;
};
Writer.prototype.flush = function() {
    this.i32[1] = this.n;
    vorel_native.nrUpdate(this.buffer);
    this.n = 2;
};
)JS";

} // namespace vorel::test
