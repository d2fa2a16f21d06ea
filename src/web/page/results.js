// Calls into a module built from src/web that returns a result buffer: the arguments before
// the bytes, the bytes (pointer and length), the arguments after them; strings are passed as
// UTF-8, other bytes (a Uint8Array) as pointer and length too. The result's bytes (status 0),
// or an error with its reason (status 1).
export function callForResult(m, name, before, bytes, after = []) {
  const freed = [];
  const copy = (b) => {
    const p = m._malloc(b.length || 1);
    m.HEAPU8.set(b, p);
    freed.push(p);
    return p;
  };
  const pass = (a) => {
    if (a instanceof Uint8Array) return [copy(a), a.length];
    if (typeof a !== 'string') return [a];
    const n = m.lengthBytesUTF8(a) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(a, p, n);
    freed.push(p);
    return [p];
  };
  const size = m._malloc(4);
  freed.push(size);
  try {
    const out = m[name](...before.flatMap(pass), copy(bytes), bytes.length, ...after.flatMap(pass), size);
    const result = m.HEAPU8.slice(out + 1, out + m.HEAP32[size >> 2]);
    const ok = m.HEAPU8[out] === 0;
    m._free(out);
    if (!ok) throw new Error(new TextDecoder().decode(result));
    return result;
  } finally {
    freed.forEach((p) => m._free(p));
  }
}
