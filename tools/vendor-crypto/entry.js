// The one global that the strong lock's page script uses: Argon2id and keyed
// BLAKE2b from hash-wasm, XChaCha20-Poly1305 from @noble/ciphers, X25519
// from @noble/curves (a person's access slot). Nothing is
// fetched and no WebCrypto is used, so the page opens from file:// and from a
// plain http:// origin alike. A page whose Content-Security-Policy forbids
// compiling WebAssembly gets Argon2id and BLAKE2b from @noble/hashes, in
// plain script: the same bytes, several times slower.
// tools/bundle-crypto.sh builds it.
import { argon2id as hashWasmArgon2id, createBLAKE2b } from 'hash-wasm';
import { argon2idAsync as plainArgon2id } from '@noble/hashes/argon2.js';
import { blake2b as plainBlake2b } from '@noble/hashes/blake2.js';
import { xchacha20poly1305 } from '@noble/ciphers/chacha.js';
import { x25519 as curve } from '@noble/curves/ed25519.js';

// Copies the view into a Uint8Array of this script's realm: noble rejects a
// Node Buffer or a typed array that is not a Uint8Array, and the caller may
// hand over a subarray of a larger buffer.
function bytes(value, name) {
  if (!ArrayBuffer.isView(value)) {
    throw new TypeError(`NemoraCrypto: ${name} must be a Uint8Array`);
  }
  return new Uint8Array(value.buffer, value.byteOffset, value.byteLength).slice();
}

function exactLength(value, length, name) {
  const result = bytes(value, name);
  if (result.length !== length) {
    throw new TypeError(`NemoraCrypto: ${name} must be ${length} bytes`);
  }
  return result;
}

// Set once the browser has refused to compile a module (a policy without
// 'wasm-unsafe-eval'): every later call goes to the plain script at once.
// Any other failure (out of memory, a bad argument) is the caller's to see,
// not a reason to start again in a slower library.
let wasmRefused = typeof WebAssembly !== 'object';

function refusedCompiling(error) {
  return typeof WebAssembly === 'object' && error instanceof WebAssembly.CompileError;
}

async function withFallback(fast, plain) {
  if (!wasmRefused) {
    try {
      return await fast();
    } catch (error) {
      if (!refusedCompiling(error)) throw error;
      wasmRefused = true;
    }
  }
  return plain();
}

// hash-wasm's rules and messages, kept when the plain script derives.
function checkArgon2Input(password, salt) {
  if (password.length === 0) throw new Error('Password must be specified');
  if (salt.length < 8) throw new Error('Salt should be at least 8 bytes long');
}

// The master key: 32 bytes, version 0x13, no secret, no associated data.
// Rejects (as hash-wasm does) an empty password or a salt under 8 bytes.
function argon2id(password, salt, memoryKiB, passes, lanes) {
  return withFallback(() => wasmArgon2id(password, salt, memoryKiB, passes, lanes), () => {
    const passBytes = bytes(password, 'password');
    const saltBytes = bytes(salt, 'salt');
    checkArgon2Input(passBytes, saltBytes);
    return plainArgon2id(passBytes, saltBytes, { t: passes, m: memoryKiB, p: lanes, dkLen: 32, version: 0x13 });
  });
}

function wasmArgon2id(password, salt, memoryKiB, passes, lanes) {
  return hashWasmArgon2id({
    password: bytes(password, 'password'),
    salt: bytes(salt, 'salt'),
    // As bytes: hash-wasm's default, an empty string, needs a TextEncoder.
    secret: new Uint8Array(0),
    memorySize: memoryKiB,
    iterations: passes,
    parallelism: lanes,
    hashLength: 32,
    outputType: 'binary',
  });
}

// A fresh instance per call: hash-wasm's one-shot blake2b shares one instance
// between calls and returns hex only.
function blake2b(data, outBytes, key) {
  return withFallback(() => wasmBlake2b(data, outBytes, key), () => {
    const options = { dkLen: outBytes };
    if (key != null && key.byteLength > 0) options.key = bytes(key, 'key');
    return plainBlake2b(bytes(data, 'data'), options);
  });
}

async function wasmBlake2b(data, outBytes, key) {
  const hasher = await createBLAKE2b(outBytes * 8, key == null ? null : bytes(key, 'key'));
  hasher.update(bytes(data, 'data'));
  return hasher.digest('binary');
}

// null when the tag does not verify: a wrong key or damaged data is an
// outcome the reader reports, not an exception. Lengths are checked first, so
// the only thing decrypt can still throw for is the tag.
function xchachaOpen(key, nonce, sealedWithTag, aad) {
  const cipher = xchacha20poly1305(
    exactLength(key, 32, 'key'),
    exactLength(nonce, 24, 'nonce'),
    aad == null ? undefined : bytes(aad, 'aad'),
  );
  const sealed = bytes(sealedWithTag, 'sealed data');
  if (sealed.length < 16) {
    return null;
  }
  try {
    return cipher.decrypt(sealed);
  } catch (error) {
    return null;
  }
}

function xchachaSeal(key, nonce, plain, aad) {
  return xchacha20poly1305(
    exactLength(key, 32, 'key'),
    exactLength(nonce, 24, 'nonce'),
    aad == null ? undefined : bytes(aad, 'aad'),
  ).encrypt(bytes(plain, 'plain'));
}

// The public key of a 32-byte secret (clamped as X25519 clamps it).
function x25519Public(secret) {
  return curve.getPublicKey(exactLength(secret, 32, 'secret'));
}

// The shared secret of our secret and their public key; null for an
// all-zero result (a public key of small order), which no slot may use.
function x25519(secret, publicKey) {
  let shared;
  try {
    shared = curve.getSharedSecret(exactLength(secret, 32, 'secret'), exactLength(publicKey, 32, 'public key'));
  } catch (error) {
    return null;
  }
  return shared.every((byte) => byte === 0) ? null : shared;
}

// globalThis is the window on a page and the context's global in Node's vm.
globalThis.NemoraCrypto = Object.freeze({
  argon2id,
  blake2b,
  xchachaOpen,
  xchachaSeal,
  x25519,
  x25519Public,
  // Filled in by tools/bundle-crypto.sh from the installed packages.
  version: NEMORA_CRYPTO_VERSIONS,
});
