// A PNG file made in the page: a one-bit gray image given as its pixel rows, with its texts;
// the image data goes through the browser's own deflate (CompressionStream), and the file is
// the chunks around it (IHDR, tEXt, IDAT, IEND), each with its CRC.
const SIGNATURE = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const BATCH_BYTES = 1 << 18;  // scanlines handed to the compressor at a time

let crcTable = null;

function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (const b of bytes) crc = crcTable[(crc ^ b) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

// A tEXt chunk's text is Latin-1: keyword, a zero byte, the text.
const latin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0) & 0xff);

// image: {width, height, scale, stride, rows, texts: [{keyword, text}]}; pixels: `rows` rows of
// `stride` bytes, 1 white, each standing for `scale` rows of the PNG. Returns a Blob.
export async function onebitPng(image, pixels) {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, image.width);
  view.setUint32(4, image.height);
  header[8] = 1;  // one bit a pixel; colour type 0 (gray), no interlace, the only filter method
  const texts = image.texts.map((t) => chunk('tEXt', latin1(`${t.keyword}\0${t.text}`)));

  const deflate = new CompressionStream('deflate');
  const compressed = new Response(deflate.readable).arrayBuffer();
  const writer = deflate.writable.getWriter();
  // Each scanline is a filter byte (0: none) and the row; every row goes `scale` times.
  const line = image.stride + 1;
  const lines = Math.max(1, Math.floor(BATCH_BYTES / line));
  let batch = new Uint8Array(lines * line);
  let n = 0;
  for (let y = 0; y < image.rows; ++y) {
    const row = pixels.subarray(y * image.stride, (y + 1) * image.stride);
    for (let k = 0; k < image.scale; ++k) {
      batch.set(row, n * line + 1);
      if (++n === lines) {
        await writer.write(batch);
        batch = new Uint8Array(lines * line);
        n = 0;
      }
    }
  }
  if (n) await writer.write(batch.subarray(0, n * line));
  await writer.close();
  const data = new Uint8Array(await compressed);
  return new Blob([SIGNATURE, chunk('IHDR', header), ...texts, chunk('IDAT', data),
    chunk('IEND', new Uint8Array(0))], {type: 'image/png'});
}
