// The gateway's WMLScript runtime: loads translated units from the gateway, runs a function that a
// deck's go task names ("unit.wmls#function(arguments)"), and gives the units the WMLScript types,
// operators and standard libraries. A unit gets only a frozen library object; what it changes in
// the deck (variables, navigation) is kept aside and applied when its function returns, so a
// script that fails or is stopped has no effect. Dialogs are cards inside the phone screen.
(function () {
  'use strict';
  const MAX_STEPS = 1000000;   // loop turns and calls one run may take
  const MAX_DEPTH = 200;       // nested calls
  const MAX_STRING = 1 << 20;  // characters in one string value
  const MAX_UNITS = 16;        // units one run may load
  const MAX_FLOAT = 3.40282347e38;
  const MIN_FLOAT = 1.17549435e-38;
  const MAX_INT = 2147483647;
  const MIN_INT = -2147483648;
  const SPACE = /[\t\n\v\f\r ]/;

  const INVALID = Object.freeze(Object.create(null));
  // A float value; integers are plain numbers, so the two types stay apart.
  function Real(value) { this.value = value; Object.freeze(this); }
  Object.freeze(Real.prototype);
  // Thrown to end a run: `done` for Lang.exit, else why it was stopped.
  function Stop(done, message) { this.done = done; this.message = message; }

  const units = new Map();  // address -> {ok, functions, access, uses, floats, error}
  const waiting = new Map();  // address -> {callbacks, count} of a load under way
  const loaders = new WeakMap();  // script element -> the unit address it loads
  let run = null;

  function isReal(v) { return v instanceof Real; }

  // ---- conversions ----
  function parseInteger(text) {
    const m = /^[\t\n\v\f\r ]*([+-]?[0-9]+)[\t\n\v\f\r ]*$/.exec(text);
    if (!m) return null;
    const n = Number(m[1]);
    return n >= MIN_INT && n <= MAX_INT ? n : null;
  }
  const FLOAT_TEXT = /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?/;
  function parseReal(text) {
    const trimmed = text.replace(/^[\t\n\v\f\r ]+|[\t\n\v\f\r ]+$/g, '');
    const m = FLOAT_TEXT.exec(trimmed);
    return m && m[0].length === trimmed.length ? Number(m[0]) : null;
  }

  function makeLibrary(unit) {
    const floats = unit.floats;
    function fl(x) {
      if (!floats || typeof x !== 'number' || !isFinite(x) || Math.abs(x) > MAX_FLOAT) {
        return INVALID;
      }
      return new Real(Math.abs(x) < MIN_FLOAT ? 0 : x);
    }
    // A value as an integer or a float for arithmetic; null when it is neither.
    function toNumber(v) {
      if (typeof v === 'number' || isReal(v)) return v;
      if (typeof v === 'boolean') return v ? 1 : 0;
      if (typeof v === 'string') {
        const i = parseInteger(v);
        if (i !== null) return i;
        const r = floats ? parseReal(v) : null;
        const value = r === null ? INVALID : fl(r);
        return value === INVALID ? null : value;
      }
      return null;
    }
    function toInteger(v) {
      if (typeof v === 'number') return v;
      if (typeof v === 'boolean') return v ? 1 : 0;
      if (typeof v === 'string') return parseInteger(v);
      return null;
    }
    function toReal(v) {
      const n = toNumber(v);
      if (n === null || !floats) return null;
      return isReal(n) ? n.value : n;
    }
    function toString(v) {
      if (typeof v === 'string') return v;
      if (typeof v === 'number') return String(v);
      if (typeof v === 'boolean') return v ? 'true' : 'false';
      if (isReal(v)) return realText(v.value);
      return null;
    }
    function toBoolean(v) {
      if (typeof v === 'boolean') return v;
      if (typeof v === 'number') return v !== 0;
      if (isReal(v)) return v.value !== 0;
      if (typeof v === 'string') return v !== '';
      return INVALID;
    }
    // Seven significant digits, as the single-precision floats of the language have, and a
    // decimal point so that the text reads back as a float.
    function realText(x) {
      const text = String(Number(x.toPrecision(7)));
      return /[.eE]|Infinity|NaN/.test(text) ? text : text + '.0';
    }
    function str(s) {
      if (s.length > MAX_STRING) throw new Stop(false, '字符串太长');
      return s;
    }
    function value(n) { return isReal(n) ? n.value : n; }
    function arithmetic(a, b, integer, real) {
      const x = toNumber(a);
      const y = toNumber(b);
      if (x === null || y === null) return INVALID;
      if (isReal(x) || isReal(y)) return fl(real(value(x), value(y)));
      return integer(x, y);
    }
    function integers(a, b, op) {
      const x = toInteger(a);
      const y = toInteger(b);
      return x === null || y === null ? INVALID : op(x, y);
    }
    function compare(a, b, test) {
      if (a === INVALID || b === INVALID) return INVALID;
      if (typeof a === 'string' || typeof b === 'string') {
        const x = toString(a);
        const y = toString(b);
        return test(x < y ? -1 : x > y ? 1 : 0);
      }
      const x = toNumber(a);
      const y = toNumber(b);
      if (x === null || y === null) return INVALID;
      const d = value(x) - value(y);
      return test(d < 0 ? -1 : d > 0 ? 1 : 0);
    }
    function tick() {
      if (!run) throw new Stop(false, '脚本没有在运行');
      if (++run.steps > MAX_STEPS) throw new Stop(false, '脚本运行太久，已停止');
    }

    // Library arguments as the libraries convert them; a failed conversion makes the call invalid.
    function asString(v) { const s = toString(v); if (s === null) throw INVALID; return s; }
    function asInteger(v) {
      if (isReal(v)) return realToInteger(v.value);
      const n = toNumber(v);
      if (n === null) throw INVALID;
      return isReal(n) ? realToInteger(n.value) : n;
    }
    function realToInteger(x) {
      const t = Math.trunc(x);
      if (t < MIN_INT || t > MAX_INT) throw INVALID;
      return t;
    }
    function asNumber(v) { const n = toNumber(v); if (n === null) throw INVALID; return n; }
    function asBoolean(v) { const b = toBoolean(v); if (b === INVALID) throw INVALID; return b; }
    function needFloats() { if (!floats) throw INVALID; }
    function integerResult(x) {
      if (x < MIN_INT || x > MAX_INT || !isFinite(x)) return INVALID;
      return x;
    }

    // ---- String helpers ----
    function splitElements(s, separator) {
      if (separator === '') throw INVALID;
      return s.split(separator.charAt(0));
    }
    function clampIndex(index, count) { return index < 0 ? 0 : index >= count ? count - 1 : index; }
    function trimmed(s) { return s.replace(/^[\t\n\v\f\r ]+|[\t\n\v\f\r ]+$/g, ''); }

    // ---- URL helpers ----
    const URL_PARTS = /^(([^:/?#]+):)?(\/\/([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?$/;
    function urlParts(url) {
      if (!validUrl(url)) throw INVALID;
      const m = URL_PARTS.exec(url);
      const authority = m[4] || '';
      const hostPort = authority.slice(authority.lastIndexOf('@') + 1);
      const colon = hostPort.lastIndexOf(':');
      const path = m[5] || '';
      const last = path.slice(path.lastIndexOf('/') + 1);
      return {
        scheme: m[2] || '', host: colon < 0 ? hostPort : hostPort.slice(0, colon),
        port: colon < 0 ? '' : hostPort.slice(colon + 1), path: path.split(';')[0],
        parameters: last.indexOf(';') < 0 ? '' : last.slice(last.indexOf(';') + 1),
        query: m[7] || '', fragment: m[9] || '',
      };
    }
    function validUrl(url) {
      if (/[\s<>"{}|\\^`]/.test(url) || /%(?![0-9A-Fa-f]{2})/.test(url)) return false;
      const m = URL_PARTS.exec(url);
      if (!m) return false;
      if (m[2] !== undefined && !/^[A-Za-z][A-Za-z0-9+.-]*$/.test(m[2])) return false;
      const colon = (m[4] || '').lastIndexOf(':');
      return colon < 0 || /^[0-9]*$/.test(m[4].slice(colon + 1));
    }
    function resolveUrl(reference, base) {
      try {
        return new URL(reference, base).href;
      } catch (e) {
        throw INVALID;
      }
    }
    // The shortest address of `target` as seen from `base`.
    function relative(target, base) {
      const t = new URL(target);
      const b = new URL(base);
      if (t.origin !== b.origin) return t.href;
      const directory = b.pathname.slice(0, b.pathname.lastIndexOf('/') + 1);
      const path = t.pathname.startsWith(directory) ? t.pathname.slice(directory.length)
          : t.pathname;
      return path + t.search + t.hash;
    }

    // ---- the pending effects of the run ----
    function readVar(name) {
      const own = run.vars.get(name);
      if (own !== undefined) return own;
      return run.fresh ? '' : run.browser.getVar(name);
    }
    const VAR_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

    function format(pattern, v) {
      const m = /%(%|([0-9]*)(?:\.([0-9]*))?([dfs]))/.exec(pattern);
      if (!m) return pattern;
      const before = pattern.slice(0, m.index);
      // Later specifiers are dropped; "%%" stays a percent sign.
      const after = pattern.slice(m.index + m[0].length).replace(/%([0-9]*(\.[0-9]*)?[dfs])/g, '')
          .replace(/%%/g, '%');
      if (m[1] === '%') return before + '%' + format(pattern.slice(m.index + 2), v);
      const width = m[2] ? Number(m[2]) : 0;
      const precision = m[3] === undefined ? null : Number(m[3] || '0');
      let text;
      if (m[4] === 'd') {
        const n = asInteger(v);
        text = String(Math.abs(n));
        if (precision !== null) text = precision === 0 && n === 0 ? '' : text.padStart(precision, '0');
        if (n < 0) text = '-' + text;
      } else if (m[4] === 'f') {
        needFloats();
        const n = toReal(v);
        if (n === null) throw INVALID;
        text = n.toFixed(Math.min(precision === null ? 6 : precision, 20));
      } else {
        text = asString(v);
        if (precision !== null) text = text.slice(0, precision);
      }
      return str(before + text.padStart(width, ' ') + after);
    }

    let seed = (Date.now() >>> 0) || 1;
    function random() {
      seed ^= seed << 13; seed >>>= 0;
      seed ^= seed >>> 17;
      seed ^= seed << 5; seed >>>= 0;
      return seed;
    }

    function dialog(kind, parts) { return {kind: kind, parts: parts}; }

    const library = {
      Lang_abs: function (v) {
        const n = asNumber(v);
        return isReal(n) ? fl(Math.abs(n.value)) : integerResult(Math.abs(n));
      },
      Lang_min: function (a, b) {
        const x = asNumber(a);
        const y = asNumber(b);
        return value(y) < value(x) ? y : x;
      },
      Lang_max: function (a, b) {
        const x = asNumber(a);
        const y = asNumber(b);
        return value(y) > value(x) ? y : x;
      },
      Lang_parseInt: function (v) {
        const m = /^[\t\n\v\f\r ]*([+-]?[0-9]+)/.exec(asString(v));
        return m ? integerResult(Number(m[1])) : INVALID;
      },
      Lang_parseFloat: function (v) {
        needFloats();
        const m = FLOAT_TEXT.exec(asString(v).replace(/^[\t\n\v\f\r ]+/, ''));
        return m && /[0-9]/.test(m[0]) ? fl(Number(m[0].replace(/[eE][+-]?$/, ''))) : INVALID;
      },
      Lang_isInt: function (v) {
        return library.Lang_parseInt(v) !== INVALID;
      },
      Lang_isFloat: function (v) {
        needFloats();
        return library.Lang_parseFloat(v) !== INVALID;
      },
      Lang_maxInt: function () { return MAX_INT; },
      Lang_minInt: function () { return MIN_INT; },
      Lang_float: function () { return floats; },
      Lang_exit: function () { throw new Stop(true, ''); },
      Lang_abort: function (v) {
        const s = toString(v);
        throw new Stop(false, '脚本中止：' + (s === null ? 'invalid' : s));
      },
      Lang_random: function (v) {
        const n = asInteger(v);
        if (n < 0) return INVALID;
        return n === 0 ? 0 : random() % (n + 1);
      },
      Lang_seed: function (v) {
        const n = asInteger(v);
        seed = n < 0 ? (Date.now() >>> 0) || 1 : (n >>> 0) || 1;
        return '';
      },
      Lang_characterSet: function () { return 106; },  // UTF-8
      Float_int: function (v) {
        needFloats();
        const n = asNumber(v);
        return isReal(n) ? integerResult(Math.trunc(n.value)) : n;
      },
      Float_floor: function (v) {
        needFloats();
        const n = asNumber(v);
        return isReal(n) ? integerResult(Math.floor(n.value)) : n;
      },
      Float_ceil: function (v) {
        needFloats();
        const n = asNumber(v);
        return isReal(n) ? integerResult(Math.ceil(n.value)) : n;
      },
      Float_pow: function (a, b) {
        needFloats();
        const x = value(asNumber(a));
        const y = value(asNumber(b));
        if ((x === 0 && y < 0) || (x < 0 && !Number.isInteger(y))) return INVALID;
        return fl(Math.pow(x, y));
      },
      Float_round: function (v) {
        needFloats();
        const n = asNumber(v);
        return isReal(n) ? integerResult(Math.round(n.value)) : n;
      },
      Float_sqrt: function (v) {
        needFloats();
        const x = value(asNumber(v));
        return x < 0 ? INVALID : fl(Math.sqrt(x));
      },
      Float_maxFloat: function () { needFloats(); return fl(MAX_FLOAT); },
      Float_minFloat: function () { needFloats(); return fl(MIN_FLOAT); },
      String_length: function (s) { return asString(s).length; },
      String_isEmpty: function (s) { return asString(s).length === 0; },
      String_charAt: function (s, i) {
        const text = asString(s);
        const index = asInteger(i);
        return index >= 0 && index < text.length ? text.charAt(index) : '';
      },
      String_subString: function (s, start, length) {
        const text = asString(s);
        const from = Math.max(0, asInteger(start));
        const count = asInteger(length);
        return count <= 0 ? '' : text.substr(from, count);
      },
      String_find: function (s, part) { return asString(s).indexOf(asString(part)); },
      String_replace: function (s, from, to) {
        const text = asString(s);
        const old = asString(from);
        if (old === '') return INVALID;
        return str(text.split(old).join(asString(to)));
      },
      String_elements: function (s, separator) {
        return splitElements(asString(s), asString(separator)).length;
      },
      String_elementAt: function (s, i, separator) {
        const parts = splitElements(asString(s), asString(separator));
        return parts[clampIndex(asInteger(i), parts.length)];
      },
      String_removeAt: function (s, i, separator) {
        const sep = asString(separator);
        const parts = splitElements(asString(s), sep);
        parts.splice(clampIndex(asInteger(i), parts.length), 1);
        return parts.join(sep.charAt(0));
      },
      String_replaceAt: function (s, element, i, separator) {
        const sep = asString(separator);
        const parts = splitElements(asString(s), sep);
        parts[clampIndex(asInteger(i), parts.length)] = asString(element);
        return str(parts.join(sep.charAt(0)));
      },
      String_insertAt: function (s, element, i, separator) {
        const text = asString(s);
        const sep = asString(separator);
        const part = asString(element);
        const index = asInteger(i);
        if (text === '') return sep === '' ? INVALID : part;
        const parts = splitElements(text, sep);
        parts.splice(Math.min(Math.max(index, 0), parts.length), 0, part);
        return str(parts.join(sep.charAt(0)));
      },
      String_squeeze: function (s) { return asString(s).replace(/[\t\n\v\f\r ]+/g, ' '); },
      String_trim: function (s) { return trimmed(asString(s)); },
      String_compare: function (a, b) {
        const x = asString(a);
        const y = asString(b);
        return x < y ? -1 : x > y ? 1 : 0;
      },
      String_toString: function (v) {
        return v === INVALID ? 'invalid' : toString(v);
      },
      String_format: function (pattern, v) { return format(asString(pattern), v); },
      URL_isValid: function (url) { return validUrl(asString(url)); },
      URL_getScheme: function (url) { return urlParts(asString(url)).scheme; },
      URL_getHost: function (url) { return urlParts(asString(url)).host; },
      URL_getPort: function (url) { return urlParts(asString(url)).port; },
      URL_getPath: function (url) { return urlParts(asString(url)).path; },
      URL_getParameters: function (url) { return urlParts(asString(url)).parameters; },
      URL_getQuery: function (url) { return urlParts(asString(url)).query; },
      URL_getFragment: function (url) { return urlParts(asString(url)).fragment; },
      URL_getBase: function () { return unit.address; },
      URL_getReferer: function () {
        return relative(run.callers[run.callers.length - 1], unit.address);
      },
      URL_resolve: function (base, reference) {
        const b = asString(base);
        const r = asString(reference);
        if (!validUrl(b) || !validUrl(r)) return INVALID;
        return resolveUrl(r, resolveUrl(b, unit.address));
      },
      URL_escapeString: function (s) {
        const text = asString(s);
        if (/[^\x00-\xff]/.test(text)) return INVALID;
        return str(text.replace(/[^A-Za-z0-9\-_.!~*'()]/g, function (c) {
          return '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0');
        }));
      },
      URL_unescapeString: function (s) {
        const text = asString(s);
        if (/[^\x00-\x7f]/.test(text)) return INVALID;
        return text.replace(/%([0-9A-Fa-f]{2})/g, function (m, hex) {
          return String.fromCharCode(parseInt(hex, 16));
        });
      },
      // Scripts fetch nothing themselves: only decks and units come through the gateway.
      URL_loadString: function () { return INVALID; },
      WMLBrowser_getVar: function (name) {
        const n = asString(name);
        return VAR_NAME.test(n) ? readVar(n) : INVALID;
      },
      WMLBrowser_setVar: function (name, v) {
        const n = asString(name);
        const s = toString(v);
        if (!VAR_NAME.test(n) || s === null) return INVALID;
        run.vars.set(n, s);
        return true;
      },
      WMLBrowser_go: function (url) {
        const target = asString(url);
        // Against the unit's address, as getCurrentCard gives it; "#card" alone, which would
        // name nothing in a unit, is a card of the calling deck.
        const base = target.charAt(0) === '#' ? run.referer : unit.address;
        run.navigation = target === '' ? null : {go: resolveUrl(target, base)};
        return '';
      },
      WMLBrowser_prev: function () {
        run.navigation = {prev: true};
        return '';
      },
      WMLBrowser_newContext: function () {
        run.vars.clear();
        run.fresh = true;
        run.navigation = null;
        return '';
      },
      WMLBrowser_getCurrentCard: function () {
        const card = run.browser.card();
        return card ? relative(card, unit.address) : INVALID;
      },
      WMLBrowser_refresh: function () {
        run.refresh = true;
        return '';
      },
      Dialogs_prompt: function (message, input) {
        return dialog('prompt', [asString(message), asString(input)]);
      },
      Dialogs_confirm: function (message, ok, cancel) {
        return dialog('confirm', [asString(message), asString(ok), asString(cancel)]);
      },
      Dialogs_alert: function (message) { return dialog('alert', [asString(message)]); },
    };

    const lib = Object.create(null);
    Object.keys(library).forEach(function (name) {
      const fn = library[name];
      lib[name] = function () {
        tick();
        try {
          const result = fn.apply(null, arguments);
          return typeof result === 'string' ? str(result) : result;
        } catch (e) {
          if (e === INVALID) return INVALID;
          throw e;
        }
      };
    });
    Object.assign(lib, {
      I: INVALID,
      fl: fl,
      add: function (a, b) {
        if (a === INVALID || b === INVALID) return INVALID;
        if (typeof a === 'string' || typeof b === 'string') return str(toString(a) + toString(b));
        return arithmetic(a, b, function (x, y) { return (x + y) | 0; },
            function (x, y) { return x + y; });
      },
      sub: function (a, b) {
        return arithmetic(a, b, function (x, y) { return (x - y) | 0; },
            function (x, y) { return x - y; });
      },
      mul: function (a, b) {
        return arithmetic(a, b, Math.imul, function (x, y) { return x * y; });
      },
      quo: function (a, b) {
        const x = toReal(a);
        const y = toReal(b);
        return x === null || y === null || y === 0 ? INVALID : fl(x / y);
      },
      idiv: function (a, b) {
        return integers(a, b, function (x, y) { return y === 0 ? INVALID : (x / y) | 0; });
      },
      rem: function (a, b) {
        return integers(a, b, function (x, y) { return y === 0 ? INVALID : (x % y) | 0; });
      },
      shl: function (a, b) { return integers(a, b, function (x, y) { return x << y; }); },
      sar: function (a, b) { return integers(a, b, function (x, y) { return x >> y; }); },
      shr: function (a, b) { return integers(a, b, function (x, y) { return (x >>> y) | 0; }); },
      and: function (a, b) { return integers(a, b, function (x, y) { return x & y; }); },
      or: function (a, b) { return integers(a, b, function (x, y) { return x | y; }); },
      xor: function (a, b) { return integers(a, b, function (x, y) { return x ^ y; }); },
      eq: function (a, b) { return compare(a, b, function (c) { return c === 0; }); },
      ne: function (a, b) { return compare(a, b, function (c) { return c !== 0; }); },
      lt: function (a, b) { return compare(a, b, function (c) { return c < 0; }); },
      le: function (a, b) { return compare(a, b, function (c) { return c <= 0; }); },
      gt: function (a, b) { return compare(a, b, function (c) { return c > 0; }); },
      ge: function (a, b) { return compare(a, b, function (c) { return c >= 0; }); },
      neg: function (a) {
        const x = toNumber(a);
        if (x === null) return INVALID;
        return isReal(x) ? fl(-x.value) : (-x) | 0;
      },
      pos: function (a) {
        const x = toNumber(a);
        return x === null ? INVALID : x;
      },
      not: function (a) {
        const x = toInteger(a);
        return x === null ? INVALID : ~x;
      },
      lnot: function (a) {
        const x = toBoolean(a);
        return x === INVALID ? INVALID : !x;
      },
      inc: function (a) { return lib.add(lib.pos(a), 1); },
      dec: function (a) { return lib.sub(a, 1); },
      first: function (a) { return a; },
      typeOf: function (a) {
        return typeof a === 'number' ? 0 : isReal(a) ? 1 : typeof a === 'string' ? 2
            : typeof a === 'boolean' ? 3 : 4;
      },
      isValid: function (a) { return a !== INVALID; },
      bool: toBoolean,
      test: function (a) { return toBoolean(a) === true; },
      loop: function () { tick(); return true; },
      enter: function () {
        tick();
        if (++run.depth > MAX_DEPTH) throw new Stop(false, '脚本调用太深，已停止');
      },
      leave: function () { if (run) run.depth--; },
      call: function* (name, fn, args) {
        const address = unit.used.get(name);
        const other = address && units.get(address);
        if (!other || !other.ok) throw new Stop(false, '找不到脚本 ' + name);
        return yield* enterFunction(other, fn, args, unit.address);
      },
    });
    return Object.freeze(lib);
  }

  // ---- the deck side: cards for dialogs and errors inside the screen ----
  function content() { return document.querySelector('.zw-content'); }
  // Shows `section` in place of the card on show until `close` is called; one at a time, so a
  // new run or error takes the place of a dialog left open.
  let closeOverlay = null;
  function overlay(section) {
    if (closeOverlay) closeOverlay();
    const area = content();
    const shown = Array.from(area.querySelectorAll('section.zw-card')).filter(function (card) {
      return !card.hidden;
    });
    shown.forEach(function (card) { card.hidden = true; });
    area.appendChild(section);
    const close = function () {
      if (closeOverlay !== close) return;
      closeOverlay = null;
      section.remove();
      shown.forEach(function (card) { card.hidden = false; });
    };
    closeOverlay = close;
    return close;
  }
  function element(tag, className, text) {
    const node = document.createElement(tag);
    node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function key(label, action) {
    const link = element('a', 'zw-do-key', label);
    link.setAttribute('role', 'button');
    link.tabIndex = 0;
    link.addEventListener('click', function (event) {
      event.preventDefault();
      action();
    });
    return link;
  }
  function errorCard(address, message) {
    const section = element('section', 'zw-card zw-error');
    section.appendChild(element('h1', 'zw-error-title', '脚本错误'));
    section.appendChild(element('p', 'zw-error-message', message));
    section.appendChild(element('p', 'zw-error-address', address));
    const keys = element('div', 'zw-do');
    let close = null;
    keys.appendChild(key('返回', function () { close(); }));
    section.appendChild(keys);
    close = overlay(section);
  }
  function dialogCard(request, answer) {
    const section = element('section', 'zw-card zw-dialog');
    section.appendChild(element('p', 'zw-dialog-message', request.parts[0]));
    const keys = element('div', 'zw-do');
    let input = null;
    let close = null;
    const done = function (result) { close(); answer(result); };
    if (request.kind === 'prompt') {
      input = element('input', 'zw-dialog-input');
      input.type = 'text';
      input.value = request.parts[1];
      section.appendChild(input);
      keys.appendChild(key('确定', function () { done(input.value); }));
    } else if (request.kind === 'confirm') {
      keys.appendChild(key(request.parts[1] || '确定', function () { done(true); }));
      keys.appendChild(key(request.parts[2] || '取消', function () { done(false); }));
    } else {
      keys.appendChild(key('确定', function () { done(''); }));
    }
    section.appendChild(keys);
    close = overlay(section);
  }

  // ---- loading units ----
  function unitAddress(reference, base) {
    try {
      const url = new URL(reference, base);
      if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
      url.hash = '';
      return url.href;
    } catch (e) {
      return null;
    }
  }
  // Loads `address` and the units it uses, then calls `done(unit)`; `count` bounds how many
  // units one run loads.
  function load(address, count, done) {
    const known = units.get(address);
    if (known) {
      done(known);
      return;
    }
    if (waiting.has(address)) {
      waiting.get(address).callbacks.push(done);
      return;
    }
    if (count.n++ >= MAX_UNITS) {
      done({ok: false, address: address, error: '脚本引用的单元太多'});
      return;
    }
    waiting.set(address, {callbacks: [done], count: count});
    const script = document.createElement('script');
    script.src = '/wmls/' + address;
    loaders.set(script, address);
    const gone = function () {
      script.remove();
      if (waiting.has(address)) settle(address, {ok: false, address: address, error: '脚本无法载入'});
    };
    script.onload = gone;
    script.onerror = gone;
    document.head.appendChild(script);
  }
  function settle(address, unit) {
    const entry = waiting.get(address);
    waiting.delete(address);
    const callbacks = entry ? entry.callbacks : [];
    const finished = function () {
      units.set(address, unit);
      callbacks.forEach(function (callback) { callback(unit); });
    };
    if (!unit.ok) {
      finished();
      return;
    }
    // The units it uses load before it counts as loaded.
    let pending = unit.uses.length + 1;
    const step = function () {
      if (--pending === 0) finished();
    };
    unit.uses.forEach(function (use) { load(use[1], entry.count, step); });
    step();
  }
  // The address a unit script element was asked for: what the gateway says it is answering
  // for is only the base of its relative addresses.
  function requested() {
    const address = loaders.get(document.currentScript);
    return address !== undefined && waiting.has(address) ? address : null;
  }

  function accessAllowed(unit, referer) {
    if (!unit.access) return true;
    let from;
    try {
      from = new URL(referer);
    } catch (e) {
      return false;
    }
    const base = new URL(unit.address);
    const domain = (unit.access.domain || base.hostname).toLowerCase();
    const path = unit.access.path ? new URL(unit.access.path, unit.address).pathname : '/';
    const host = from.hostname.toLowerCase();
    const domainOk = host === domain || host.endsWith('.' + domain);
    const pathOk = from.pathname.startsWith(path) && (from.pathname.length === path.length ||
        path.endsWith('/') || from.pathname.charAt(path.length) === '/');
    return domainOk && pathOk;
  }

  function* enterFunction(unit, name, args, referer) {
    const entry = unit.functions.get(name);
    if (!entry) throw new Stop(false, '脚本里没有可调用的函数 ' + name);
    if (entry.arity !== args.length) throw new Stop(false, '函数 ' + name + ' 的参数个数不对');
    if (!accessAllowed(unit, referer)) throw new Stop(false, '这个脚本不允许从这里调用');
    run.callers.push(referer);
    try {
      return yield* entry.fn.apply(null, args);
    } finally {
      run.callers.pop();
    }
  }

  // The arguments of a call in an address: WMLScript literals separated by commas.
  function parseArguments(text) {
    const args = [];
    let i = 0;
    const skip = function () { while (i < text.length && SPACE.test(text.charAt(i))) i++; };
    skip();
    if (i >= text.length) return args;
    for (;;) {
      skip();
      const c = text.charAt(i);
      if (c === '"' || c === '\'') {
        let s = '';
        i++;
        for (;;) {
          if (i >= text.length) return null;
          const d = text.charAt(i++);
          if (d === c) break;
          if (d !== '\\') {
            s += d;
            continue;
          }
          const e = text.charAt(i++);
          const simple = {'n': '\n', 't': '\t', 'r': '\r', 'b': '\b', 'f': '\f'};
          if (Object.prototype.hasOwnProperty.call(simple, e)) {
            s += simple[e];
          } else if (e === 'u' || e === 'x') {
            const digits = text.substr(i, e === 'u' ? 4 : 2);
            if (!/^[0-9A-Fa-f]+$/.test(digits) || digits.length !== (e === 'u' ? 4 : 2)) return null;
            s += String.fromCharCode(parseInt(digits, 16));
            i += digits.length;
          } else if (e === '"' || e === '\'' || e === '\\' || e === '/') {
            s += e;
          } else {
            return null;
          }
        }
        args.push(s);
      } else {
        const m = /^[^,]*/.exec(text.slice(i));
        const word = m[0].replace(/[\t\n\v\f\r ]+$/, '');
        i += m[0].length;
        if (word === 'true' || word === 'false') {
          args.push(word === 'true');
        } else if (word === 'invalid') {
          args.push(INVALID);
        } else if (/^[+-]?[0-9]+$/.test(word) && parseInteger(word) !== null) {
          args.push(Number(word));
        } else if (parseReal(word) !== null) {
          args.push(new Real(parseReal(word)));
        } else {
          return null;
        }
      }
      skip();
      if (i >= text.length) return args;
      if (text.charAt(i++) !== ',') return null;
    }
  }

  const CALL = /^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(([\s\S]*)\)\s*$/;
  // The function and arguments an address calls, or null when it names no call.
  function callOf(reference) {
    const hash = reference.indexOf('#');
    if (hash < 0) return null;
    let fragment = reference.slice(hash + 1);
    try {
      fragment = decodeURIComponent(fragment);
    } catch (e) {
      // Left as written.
    }
    const m = CALL.exec(fragment);
    return m ? {name: m[1], args: m[2], unit: reference.slice(0, hash)} : null;
  }

  function finish(current) {
    if (run !== current) return;
    run = null;
    const browser = current.browser;
    if (current.fresh) browser.newContext();
    current.vars.forEach(function (value, name) { browser.setVar(name, value); });
    if (current.navigation && current.navigation.go) {
      browser.go(current.navigation.go);
    } else if (current.navigation && current.navigation.prev) {
      browser.prev();
    } else if (current.refresh) {
      browser.refresh();
    } else {
      browser.redraw();
    }
  }
  function fail(current, message) {
    if (run !== current) return;
    run = null;
    errorCard(current.address, message);
  }
  function resume(current, generator, input) {
    let step;
    run = current;
    for (;;) {
      try {
        step = generator.next(input);
      } catch (e) {
        if (e instanceof Stop && e.done) {
          finish(current);
        } else {
          fail(current, e instanceof Stop ? e.message : '脚本运行出错');
        }
        return;
      }
      if (step.done) {
        finish(current);
        return;
      }
      // A dialog call whose arguments did not convert is invalid and asks nothing.
      if (step.value === INVALID) {
        input = INVALID;
        continue;
      }
      dialogCard(step.value, function (answer) {
        if (run === current) resume(current, generator, answer);
      });
      return;
    }
  }

  const api = {
    // Whether a deck's address calls a script function rather than naming a card.
    isCall: function (reference) { return callOf(reference) !== null; },
    // Runs the call that `reference` (resolved against the deck's `base`) names; `browser` is
    // the deck's side of the run: its variables, navigation and current card.
    call: function (reference, base, browser) {
      const call = callOf(reference);
      const address = call && unitAddress(call.unit, base);
      const current = {
        address: address || reference, browser: browser, vars: new Map(), fresh: false,
        navigation: null, refresh: false, steps: 0, depth: 0, referer: base, callers: [],
      };
      run = current;
      if (closeOverlay) closeOverlay();
      if (!address) {
        fail(current, '脚本地址无效');
        return;
      }
      const args = parseArguments(call.args);
      if (!args) {
        fail(current, '脚本调用的参数无效');
        return;
      }
      load(address, {n: 0}, function (unit) {
        if (run !== current) return;
        if (!unit.ok) {
          fail(current, unit.error);
          return;
        }
        resume(current, enterFunction(unit, call.name, args, base), undefined);
      });
    },
    // A translated unit, as the gateway serves it.
    unit: function (base, header, body) {
      const address = requested();
      if (address === null) return;
      const unit = {
        ok: true, address: base, floats: header.floats === true, access: header.access,
        uses: [], used: new Map(), functions: new Map(),
      };
      for (const use of header.uses) {
        const target = unitAddress(use[1], base);
        if (!target) {
          settle(address, {ok: false, address: address, error: '脚本引用的地址无效'});
          return;
        }
        unit.uses.push([use[0], target]);
        unit.used.set(use[0], target);
      }
      let externs;
      try {
        externs = body(makeLibrary(unit));
      } catch (e) {
        settle(address, {ok: false, address: address, error: '脚本无法载入'});
        return;
      }
      externs.forEach(function (entry) {
        unit.functions.set(entry[0], {fn: entry[1], arity: entry[2]});
      });
      settle(address, unit);
    },
    // A unit the gateway could not give: compiled, missing, or refused.
    fail: function (base, message) {
      const address = requested();
      if (address !== null) settle(address, {ok: false, address: base, error: message});
    },
  };
  Object.defineProperty(window, 'ZwWmlScript', {
    value: Object.freeze(api), writable: false, configurable: false, enumerable: false,
  });
})();
