// PNG files of the program (print sheets, screenshots): 8-bit grey or
// indexed, with the pixel size, deflated by the browser itself.

const CRCTABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

function crc32(bytes) {
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; ++i) c = CRCTABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length), view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// pixels: one byte a pixel, w x h; palette: 0xRRGGBB colours (none: grey);
// perx, pery: pixels a unit, metre 1 when the unit is the metre.
export async function encodepng(pixels, w, h, palette, perx, pery, metre) {
  const header = new Uint8Array(13), hv = new DataView(header.buffer);
  hv.setUint32(0, w);
  hv.setUint32(4, h);
  header[8] = 8;                          // bit depth
  header[9] = palette.length > 0 ? 3 : 0; // indexed or grey
  const rows = new Uint8Array((w + 1) * h);  // filter type 0 before every row
  for (let y = 0; y < h; ++y) rows.set(pixels.subarray(y * w, (y + 1) * w), y * (w + 1) + 1);
  const parts = [new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header)];
  if (palette.length > 0) {
    const plte = new Uint8Array(3 * palette.length);
    palette.forEach((c, i) => plte.set([(c >>> 16) & 255, (c >>> 8) & 255, c & 255], 3 * i));
    parts.push(chunk("PLTE", plte));
  }
  const phys = new Uint8Array(9), pv = new DataView(phys.buffer);
  pv.setUint32(0, perx);
  pv.setUint32(4, pery);
  phys[8] = metre;
  parts.push(chunk("pHYs", phys), chunk("IDAT", await deflate(rows)), chunk("IEND", new Uint8Array(0)));
  return new Blob(parts, { type: "image/png" });
}
