// Calls into a module built from src/web that returns a result buffer: the arguments before
// the bytes, the bytes (pointer and length), the arguments after them; strings are passed as
// UTF-8. The result's bytes (status 0), or an error with its reason (status 1).
export function callForResult(m, name, before, bytes, after = []) {
  const freed = [];
  const pass = (a) => {
    if (typeof a !== 'string') return a;
    const n = m.lengthBytesUTF8(a) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(a, p, n);
    freed.push(p);
    return p;
  };
  const data = m._malloc(bytes.length || 1);
  m.HEAPU8.set(bytes, data);
  const size = m._malloc(4);
  freed.push(data, size);
  try {
    const out = m[name](...before.map(pass), data, bytes.length, ...after.map(pass), size);
    const result = m.HEAPU8.slice(out + 1, out + m.HEAP32[size >> 2]);
    const ok = m.HEAPU8[out] === 0;
    m._free(out);
    if (!ok) throw new Error(new TextDecoder().decode(result));
    return result;
  } finally {
    freed.forEach((p) => m._free(p));
  }
}
