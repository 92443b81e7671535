// The page agent. The installer runs this one source in two roles, in every frame:
//  "agent": in the agent's own isolated world. The top frame's copy holds the object registry
//           and answers the program's calls; the page's scripts can neither see nor change it.
//  "page":  a small helper in the page's own world that reads the page's globals and expandos
//           and runs execScript in frames. It is reached only through events whose names carry
//           this run's secret, so a page cannot forge a request or an answer.
(function (role, secret, epochHandler) {
  "use strict";

  // Captured before any page script runs: in its own world the page may replace all of these.
  const ownNames = Object.getOwnPropertyNames;
  const ownDescriptor = Object.getOwnPropertyDescriptor;
  const protoOf = Object.getPrototypeOf;
  const bareObject = Object.create.bind(null, null);
  const apply = Reflect.apply;
  const getMember = Reflect.get;
  const setMember = Reflect.set;
  const jsonParse = JSON.parse;
  const jsonStringify = JSON.stringify;
  const call = Function.prototype.call;
  const lower = call.bind(String.prototype.toLowerCase);
  const sourceOf = call.bind(Function.prototype.toString);
  const indexOf = call.bind(String.prototype.indexOf);
  const wellFormed = String.prototype.toWellFormed ? call.bind(String.prototype.toWellFormed) : (s) => s;
  const toPrecision = call.bind(Number.prototype.toPrecision);
  const listen = call.bind(EventTarget.prototype.addEventListener);
  const unlisten = call.bind(EventTarget.prototype.removeEventListener);
  const dispatch = call.bind(EventTarget.prototype.dispatchEvent);
  const detailOf = call.bind(ownDescriptor(CustomEvent.prototype, "detail").get);
  const relatedOf = call.bind(ownDescriptor(MouseEvent.prototype, "relatedTarget").get);
  const weakGet = call.bind(WeakMap.prototype.get);
  const weakSet = call.bind(WeakMap.prototype.set);
  const CustomEventType = CustomEvent;
  const MouseEventType = MouseEvent;
  const WeakMapType = WeakMap;
  const pageEval = window.eval;
  const topWindow = window;

  const REQUEST_TARGET = secret + "-t";
  const REQUEST = secret + "-q";
  const ANSWER_NODE = secret + "-n";
  const ANSWER = secret + "-a";

  // Stands for a member that could not be read or called: every conversion makes it empty.
  const FAIL = { fail: true };

  function isObject(value) {
    return value !== null && (typeof value === "object" || typeof value === "function");
  }

  // --- Kinds, by duck type so that objects of every frame's realm are recognised ------------------

  function nodeType(o) {
    try {
      const type = o.nodeType;
      return typeof type === "number" ? type : 0;
    } catch (e) {
      return 0;
    }
  }
  function isWindow(o) {
    try {
      return isObject(o) && o.window === o;
    } catch (e) {
      return false;
    }
  }
  function tagOf(o) {
    try {
      return nodeType(o) === 1 ? lower(String(o.localName)) : "";
    } catch (e) {
      return "";
    }
  }

  // --- Member names: exact first, then without regard to case up the prototype chain ----------

  const namesByProto = new WeakMapType();
  function lowerNames(proto) {
    let names = weakGet(namesByProto, proto);
    if (!names) {
      names = bareObject();
      const list = ownNames(proto);
      for (let i = list.length - 1; i >= 0; i--) names[lower(list[i])] = list[i];
      weakSet(namesByProto, proto, names);
    }
    return names;
  }
  // How a name resolves: {key, method, writable, accessor} for a member of the object, or
  // {legacy} for one the agent supplies; null when there is none.
  function resolution(key, descriptor) {
    const method = "value" in descriptor && typeof descriptor.value === "function";
    return { key, method, readOnly: "get" in descriptor ? !descriptor.set : !descriptor.writable };
  }
  function findOnChain(start, name, wanted) {
    for (let p = start; p !== null; p = protoOf(p)) {
      const d = ownDescriptor(p, name);
      if (d) return resolution(name, d);
    }
    for (let p = start; p !== null; p = protoOf(p)) {
      const key = lowerNames(p)[wanted];
      if (key !== undefined) return resolution(key, ownDescriptor(p, key));
    }
    return null;
  }
  // Found names are cached per prototype, in the agent's world only: there nothing but the agent
  // changes a prototype, while a page may change its own at any time.
  const resolutionsByProto = new WeakMapType();
  let supplied = () => null;
  function findMember(o, name) {
    if (!isObject(o) || name === "") return null;
    try {
      const proto = protoOf(o);
      let cache = null;
      if (role === "agent" && proto !== null) {
        cache = weakGet(resolutionsByProto, proto);
        if (!cache) weakSet(resolutionsByProto, proto, (cache = bareObject()));
        const known = cache[name];
        if (known !== undefined) return known;
      }
      const wanted = lower(name);
      const legacy = supplied(o, wanted);
      if (legacy) return cache ? (cache[name] = { legacy }) : { legacy };
      const d = ownDescriptor(o, name);
      if (d) return resolution(name, d);
      const found = proto === null ? null : findOnChain(proto, name, wanted);
      if (found) return cache ? (cache[name] = found) : found;
      const own = ownNames(o);
      for (let i = 0; i < own.length; i++) {
        if (lower(own[i]) === wanted) return resolution(own[i], ownDescriptor(o, own[i]));
      }
    } catch (e) {
      // a cross-origin window refuses to list its members
    }
    return null;
  }

  // What findMember gives for `name` on every object whose prototype is `proto`, when it comes
  // from the cache; undefined otherwise.
  function cachedMember(proto, name) {
    const cache = role === "agent" && proto !== null ? weakGet(resolutionsByProto, proto) : undefined;
    return cache ? cache[name] : undefined;
  }

  // Largest argument count of the engine's own methods whose declared length leaves out their
  // optional arguments. A method not listed here takes any number; the page's own functions too.
  const nativeArity = bareObject();
  for (const [name, arity] of [
    ["click", 0], ["submit", 0], ["reset", 0], ["select", 0], ["blur", 0], ["print", 0],
    ["focus", 1], ["item", 2], ["nameditem", 1], ["tags", 1], ["add", 2], ["remove", 1],
    ["getelementbyid", 1], ["getelementsbyname", 1], ["getelementsbytagname", 1],
    ["createelement", 2], ["elementfrompoint", 2], ["execcommand", 3], ["getattribute", 2],
    ["setattribute", 3], ["removeattribute", 2], ["appendchild", 1], ["removechild", 1],
    ["insertbefore", 2], ["replacechild", 2], ["clonenode", 1], ["queryselector", 1],
    ["queryselectorall", 1], ["scrollintoview", 1], ["insertadjacenthtml", 2],
    ["insertadjacenttext", 2], ["alert", 1], ["confirm", 1], ["prompt", 2], ["open", 4],
    ["dispatchevent", 1], ["contains", 1], ["hasattribute", 1]]) {
    nativeArity[name] = arity;
  }
  // Whether a function is the engine's own, by its source text, found once per function.
  const nativeByFunction = new WeakMapType();
  function isNative(fn) {
    let native = weakGet(nativeByFunction, fn);
    if (native === undefined) weakSet(nativeByFunction, fn, (native = indexOf(sourceOf(fn), "[native code]") >= 0));
    return native;
  }
  function takesArguments(fn, name, count) {
    if (count === 0) return true;
    const arity = nativeArity[lower(name)];
    if (arity === undefined) return true;
    return !isNative(fn) || count <= arity;
  }

  // --- Conversions, as the program reads values ---------------------------------------------------

  function numberText(n) {
    if (n !== n) return "";
    if (n === Math.trunc(n) && Math.abs(n) < 1e15) return String(n);
    return String(Number(toPrecision(n, 15)));
  }
  function defaultText(o) {
    try {
      const tag = tagOf(o);
      if (tag === "a" || tag === "area") return String(o.href);
      if (!nodeType(o) && !isWindow(o) && typeof o.href === "string" && typeof o.reload === "function") {
        return o.href;  // a location
      }
    } catch (e) {
      // no default value
    }
    return "";
  }
  function toText(v) {
    if (v === FAIL || v === null || v === undefined) return "";
    switch (typeof v) {
      case "string": return wellFormed(v);
      case "number": return numberText(v);
      case "boolean": return v ? "-1" : "0";
      case "object": case "function": return wellFormed(defaultText(v));
      default: return "";
    }
  }
  function toNumber(v) {
    if (typeof v === "number") return v === v ? v : 0;
    if (typeof v === "boolean") return v ? -1 : 0;
    if (typeof v === "string") {
      // The program's rule for a text: a decimal number of finite size, blanks around it aside.
      const t = v.replace(/^[ \t\n\r]+|[ \t\n\r]+$/g, "");
      if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t)) return 0;
      const n = Number(t);
      return n === n && n !== Infinity && n !== -Infinity ? n : 0;
    }
    return 0;
  }
  function toTruth(v) {
    if (typeof v === "boolean") return v;
    if (typeof v === "number") return v !== 0 && v === v;
    if (typeof v === "string") {
      const t = lower(v.trim());
      if (t === "true") return true;
      if (t === "false" || t === "") return false;
      return toNumber(t) !== 0;
    }
    return false;
  }

  // --- The page's own world, reached through events ----------------------------------------------

  // Asks the helper in the page world of `target`'s window; gives the value or FAIL.
  function viaPageWorld(target, request) {
    let win = null;
    try {
      win = isWindow(target) ? target : (nodeType(target) === 9 ? target : target.ownerDocument).defaultView;
    } catch (e) {
      return FAIL;
    }
    if (!win) return FAIL;
    let answer;
    let answerNode = null;
    const onAnswer = (e) => { answer = detailOf(e); };
    const onNode = (e) => { answerNode = relatedOf(e); };
    try {
      listen(win, ANSWER, onAnswer, true);
      listen(win, ANSWER_NODE, onNode, true);
      dispatch(win, new MouseEventType(REQUEST_TARGET, { relatedTarget: target }));
      dispatch(win, new CustomEventType(REQUEST, { detail: jsonStringify(request) }));
    } catch (e) {
      return FAIL;
    } finally {
      try {
        unlisten(win, ANSWER, onAnswer, true);
        unlisten(win, ANSWER_NODE, onNode, true);
      } catch (e) {
        // the frame went away
      }
    }
    if (typeof answer !== "string") return FAIL;
    const reply = jsonParse(answer);
    if (reply.node) return answerNode === null ? FAIL : answerNode;
    return "value" in reply ? reply.value : FAIL;
  }

  // The read, call and write rules over a member that was found.
  function readFound(o, member) {
    if (member.legacy) return member.legacy.get ? member.legacy.get(o) : member.legacy.call(o, []);
    return member.method ? apply(o[member.key], o, []) : o[member.key];
  }
  function callFound(o, member, args) {
    if (member.legacy) {
      const legacy = member.legacy;
      if (legacy.call) return args.length <= legacy.arity ? legacy.call(o, args) : FAIL;
      return args.length === 0 ? legacy.get(o) : FAIL;
    }
    if (member.method) {
      const fn = getMember(o, member.key);
      return takesArguments(fn, member.key, args.length) ? apply(fn, o, args) : FAIL;
    }
    return args.length === 0 ? getMember(o, member.key) : FAIL;
  }
  function writeFound(o, member, value) {
    if (member.legacy) return member.legacy.set ? member.legacy.set(o, value) : false;
    return !member.readOnly && setMember(o, member.key, value);
  }
  function plainRead(o, name) {
    const member = findMember(o, name);
    return member ? readFound(o, member) : FAIL;
  }
  function plainCall(o, name, args) {
    const member = findMember(o, name);
    return member ? callFound(o, member, args) : FAIL;
  }
  function plainWrite(o, name, value) {
    const member = findMember(o, name);
    return member ? writeFound(o, member, value) : name !== "" && setMember(o, name, value);
  }

  if (role === "page") {
    let requestTarget = null;
    listen(window, REQUEST_TARGET, (e) => { requestTarget = relatedOf(e); }, true);
    listen(window, REQUEST, (e) => {
      const target = requestTarget;
      requestTarget = null;
      let result = FAIL;
      try {
        const request = jsonParse(detailOf(e));
        switch (request.op) {
          case "read": result = plainRead(target, request.member); break;
          case "call": result = plainCall(target, request.member, request.args); break;
          case "write": result = plainWrite(target, request.member, request.value); break;
          case "exec": pageEval(request.code); result = undefined; break;
        }
      } catch (x) {
        result = FAIL;
      }
      let reply;
      if (result === FAIL) {
        reply = {};
      } else if (isObject(result) && (nodeType(result) || isWindow(result))) {
        dispatch(window, new MouseEventType(ANSWER_NODE, { relatedTarget: result }));
        reply = { node: true };
      } else if (isObject(result)) {
        reply = { value: defaultText(result) };
      } else {
        reply = { value: result === undefined ? null : result };
      }
      dispatch(window, new CustomEventType(ANSWER, { detail: jsonStringify(reply) }));
    }, true);
    return;
  }

  if (window !== window.top) return;  // frames are served by the top frame's registry

  // --- The registry -------------------------------------------------------------------------------

  const epoch = (() => {
    const bytes = new Uint32Array(4);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(8, "0")).join("");
  })();
  const DOCUMENT_ID = 1;  // the top document: always registered, never released
  // The id last given to each object; it stands only while the object is registered under it,
  // so a release leaves this map alone.
  const ids = new WeakMap([[document, DOCUMENT_ID]]);
  // Counts of the ids handed out more than once; an id absent here was handed out once.
  const references = new Map();
  let nextId = DOCUMENT_ID + 1;
  // Objects by id. Ids are handed out in order and mostly released together, so the recent ones
  // stand in one dense array from `base` on (nextId === base + slots.length); the survivors of
  // older ones move to `kept` when the array is mostly empty.
  let slots = [];
  let base = nextId;
  let slotsInUse = 0;
  const kept = new Map([[DOCUMENT_ID, document]]);

  function objectAt(id) {
    return id >= base ? slots[id - base] : kept.get(id);
  }
  function register(o) {
    if (!isObject(o) || o === FAIL) return 0;
    const id = ids.get(o);
    if (id === undefined || objectAt(id) !== o) {
      ids.set(o, nextId);
      slots.push(o);
      slotsInUse++;
      return nextId++;
    }
    if (id !== DOCUMENT_ID) references.set(id, (references.get(id) || 1) + 1);
    return id;
  }
  // Releases the ids first to first + length - 1, of which the program held `count` references
  // each.
  function release(first, length, count) {
    for (let id = first; id < first + length; id++) {
      if (id === DOCUMENT_ID || objectAt(id) === undefined) continue;
      if (references.size > 0) {
        const counted = references.get(id);
        const left = (counted || 1) - count;
        if (left > 0) {
          references.set(id, left);
          continue;
        }
        if (counted !== undefined) references.delete(id);
      }
      if (id < base) {
        kept.delete(id);
        continue;
      }
      slots[id - base] = undefined;
      slotsInUse--;
    }
    if (slotsInUse === 0) {
      slots = [];
      base = nextId;
    } else if (slotsInUse * 4 < slots.length && slots.length > 1024) {
      for (let i = 0; i < slots.length; i++) if (slots[i] !== undefined) kept.set(base + i, slots[i]);
      slots = [];
      base = nextId;
      slotsInUse = 0;
    }
  }

  // What the program must do outside the page after this call (a main-world script, a copy).
  let action = null;

  // --- Members that the old platform had and WebKit lacks -----------------------------------------

  function cached(map, key, make) {
    let value = map.get(key);
    if (value === undefined) {
      value = make();
      map.set(key, value);
    }
    return value;
  }
  const allCollections = new WeakMap();
  const frameCollections = new WeakMap();
  const cellCollections = new WeakMap();

  class AllCollection {
    #root;
    constructor(root) { this.#root = root; }
    #list() { return this.#root.getElementsByTagName("*"); }
    get length() { return this.#list().length; }
    item(which, index) {
      const list = this.#list();
      if (which === undefined) return list[0] || null;
      if (typeof which === "number") return list[which] || null;
      const matches = Array.prototype.filter.call(list, (e) => e.id === which || e.getAttribute("name") === which);
      if (typeof index === "number") return matches[index] || null;
      return matches.length === 0 ? null : matches.length === 1 ? matches[0] : new ItemList(matches);
    }
    namedItem(name) { return this.item(String(name)); }
    tags(tag) { return this.#root.getElementsByTagName(String(tag)); }
  }
  class ItemList {
    #items;
    constructor(items) { this.#items = items; }
    get length() { return this.#items.length; }
    item(i) { return this.#items[i === undefined ? 0 : i] || null; }
  }
  class FrameCollection {
    #window;
    constructor(win) { this.#window = win; }
    get length() { return this.#window.length; }
    item(which) {
      if (which === undefined) which = 0;
      const frame = this.#window.frames[typeof which === "number" ? which : String(which)];
      return frame === undefined || !withinReach(frame) ? null : frame;
    }
  }
  // A frame of another origin lets none of its members be read; it is handed out as no frame.
  function withinReach(frame) {
    try {
      return frame.document !== undefined;
    } catch (e) {
      return false;
    }
  }
  // A frame's id is its frame element's, as the frame's name is the element's name.
  const frameId = {
    get: (w) => (w.frameElement ? w.frameElement.id : ""),
    set: (w, v) => {
      if (!w.frameElement) return false;
      w.frameElement.id = toText(v);
      return true;
    },
  };
  function cellsOf(table) {
    return cached(cellCollections, table, () => ({
      get length() { return allCells(table).length; },
      item(i) { return allCells(table)[i === undefined ? 0 : i] || null; },
    }));
  }
  function allCells(table) {
    const cells = [];
    for (const row of table.rows) for (const cell of row.cells) cells.push(cell);
    return cells;
  }

  // Editing commands the old platform knew and WebKit lacks, as the markup they insert.
  const insertedMarkup = {
    insertbutton: "<button></button>", insertfieldset: "<fieldset></fieldset>",
    insertiframe: "<iframe></iframe>", insertinputbutton: '<input type="button">',
    insertinputcheckbox: '<input type="checkbox">', insertinputfileupload: '<input type="file">',
    insertinputhidden: '<input type="hidden">', insertinputimage: '<input type="image">',
    insertinputpassword: '<input type="password">', insertinputradio: '<input type="radio">',
    insertinputreset: '<input type="reset">', insertinputsubmit: '<input type="submit">',
    insertinputtext: '<input type="text">', insertmarquee: "<marquee></marquee>",
    insertselectdropdown: "<select></select>", insertselectlistbox: "<select multiple></select>",
    inserttextarea: "<textarea></textarea>",
  };
  function editable(doc) {
    const sel = doc.getSelection();
    const node = sel && sel.rangeCount ? sel.getRangeAt(0).startContainer : doc.body;
    const element = node && node.nodeType === 1 ? node : node && node.parentElement;
    return doc.designMode === "on" || (element && element.isContentEditable);
  }
  // Puts the element of `markup` (with `id` when one is given) in the selection's place, as it is:
  // the engine's own insertion would move blocks out of paragraphs and drop empty elements.
  function insertElement(doc, markup, id) {
    const sel = doc.getSelection();
    const range = selectionRange(doc);
    const element = range.createContextualFragment(markup).firstChild;
    if (id !== undefined) element.id = String(id);
    range.deleteContents();
    range.insertNode(element);
    range.setStartAfter(element);
    range.collapse(true);
    sel.removeAllRanges();
    sel.addRange(range);
    return true;
  }
  // Runs an editing command on the document's selection, as on an editable page.
  function editCommand(doc, command, value) {
    const name = lower(String(command));
    if (name === "unselect") {
      doc.getSelection().removeAllRanges();
      return true;
    }
    if (name === "copy") return doc.execCommand("copy");
    const markup = insertedMarkup[name];
    if (markup !== undefined) return insertElement(doc, markup, value);
    const run = () => doc.execCommand(String(command), false, value);
    if (editable(doc)) return run();
    const sel = doc.getSelection();
    const kept = sel.rangeCount ? sel.getRangeAt(0).cloneRange() : null;
    doc.designMode = "on";
    try {
      if (kept) {
        sel.removeAllRanges();
        sel.addRange(kept);
      }
      return run();
    } finally {
      doc.designMode = "off";
    }
  }
  function documentCommand(doc, args) {
    const [command, , value] = args;
    switch (lower(String(command))) {
      case "editmode": doc.designMode = "on"; return true;
      case "browsemode": doc.designMode = "off"; return true;
      case "dirrtl": doc.documentElement.dir = "rtl"; return true;
      case "dirltr": doc.documentElement.dir = "ltr"; return true;
      // Both dialogs open after the call has returned, so that it never waits on the user.
      case "print": { const win = doc.defaultView; win.setTimeout(() => win.print(), 0); return true; }
      case "saveas": action = ["saveAs"]; return true;
      default: return editCommand(doc, command, value);
    }
  }

  function selectionRange(doc) {
    const sel = doc.getSelection();
    if (sel && sel.rangeCount) return sel.getRangeAt(0).cloneRange();
    const range = doc.createRange();
    range.setStart(doc.body || doc.documentElement, 0);
    return range;
  }
  class SelectionObject {
    #doc;
    constructor(doc) { this.#doc = doc; }
    get type() { const s = this.#doc.getSelection(); return s && !s.isCollapsed ? "Text" : "None"; }
    createRange() { return new TextRange(this.#doc, selectionRange(this.#doc)); }
    empty() { this.#doc.getSelection().removeAllRanges(); }
    clear() { this.#doc.getSelection().deleteFromDocument(); }
  }
  class TextRange {
    #doc;
    #range;
    constructor(doc, range) { this.#doc = doc; this.#range = range; }
    get text() { return this.#range.toString(); }
    set text(value) {
      this.#range.deleteContents();
      this.#range.insertNode(this.#doc.createTextNode(String(value)));
    }
    get htmlText() {
      const box = this.#doc.createElement("div");
      box.appendChild(this.#range.cloneContents());
      return box.innerHTML;
    }
    pasteHTML(markup) {
      this.#range.deleteContents();
      this.#range.insertNode(this.#range.createContextualFragment(String(markup)));
    }
    select() {
      const sel = this.#doc.getSelection();
      sel.removeAllRanges();
      sel.addRange(this.#range);
    }
    parentElement() {
      const node = this.#range.commonAncestorContainer;
      return node.nodeType === 1 ? node : node.parentElement;
    }
    execCommand(command, showUi, value) {
      this.select();
      return editCommand(this.#doc, command, value);
    }
  }
  // The rectangle of `element` in the top frame's viewport.
  function viewportRect(element) {
    const r = element.getBoundingClientRect();
    let x = r.left, y = r.top;
    for (let w = element.ownerDocument.defaultView; w && w !== w.parent && w.frameElement; w = w.parent) {
      const frame = w.frameElement;
      const f = frame.getBoundingClientRect();
      x += f.left + frame.clientLeft;
      y += f.top + frame.clientTop;
    }
    return [x, y, r.width, r.height];
  }
  class ControlRange {
    #items = [];
    get length() { return this.#items.length; }
    item(i) { return this.#items[i === undefined ? 0 : i] || null; }
    add(element) {
      if (nodeType(element) !== 1) throw new TypeError("not an element");
      this.#items.push(element);
    }
    remove(i) { this.#items.splice(i, 1); }
    execCommand(command) {
      if (lower(String(command)) !== "copy" || this.#items.length === 0) return false;
      let [x, y, w, h] = viewportRect(this.#items[0]);
      for (const e of this.#items.slice(1)) {
        const [ex, ey, ew, eh] = viewportRect(e);
        const right = Math.max(x + w, ex + ew), bottom = Math.max(y + h, ey + eh);
        x = Math.min(x, ex); y = Math.min(y, ey); w = right - x; h = bottom - y;
      }
      action = ["copy", x, y, w, h];
      return true;
    }
  }

  function execScript(win, args) {
    const [code, language] = args;
    const lang = language === undefined ? "javascript" : lower(String(language));
    if (lang !== "javascript" && lang !== "jscript" && lang !== "ecmascript") return FAIL;
    if (win === topWindow) {
      action = ["script", String(code)];  // the main frame's own world, from the program
      return undefined;
    }
    return viaPageWorld(win, { op: "exec", code: String(code) });
  }
  const eventKinds = { click: MouseEvent, dblclick: MouseEvent, mousedown: MouseEvent,
    mouseup: MouseEvent, mouseover: MouseEvent, mouseout: MouseEvent, mousemove: MouseEvent,
    contextmenu: MouseEvent, keydown: KeyboardEvent, keyup: KeyboardEvent,
    keypress: KeyboardEvent, focus: FocusEvent, blur: FocusEvent };
  function fireEvent(element, args) {
    const name = lower(String(args[0]));
    if (name.slice(0, 2) !== "on" || !(name in element)) return FAIL;
    const type = name.slice(2);
    const Kind = eventKinds[type] || Event;
    const bubbles = type !== "focus" && type !== "blur" && type !== "load";
    return element.dispatchEvent(new Kind(type, { bubbles, cancelable: true, view: window }));
  }
  function protocolName(protocol) {
    switch (protocol) {
      case "http:": return "HyperText Transfer Protocol";
      case "https:": return "HyperText Transfer Protocol with Privacy";
      case "file:": return "File Protocol";
      default: return protocol.replace(/:$/, "");
    }
  }
  function bodySize(doc) {
    const entry = doc.defaultView.performance.getEntriesByType("navigation")[0];
    return entry ? String(entry.decodedBodySize) : "";
  }

  const documentMembers = {
    all: { get: (d) => cached(allCollections, d, () => new AllCollection(d)) },
    parentwindow: { get: (d) => d.defaultView },
    frames: { get: (d) => cached(frameCollections, d.defaultView, () => new FrameCollection(d.defaultView)) },
    selection: { get: (d) => new SelectionObject(d) },
    // The old platform's URL was writable, and writing it navigated as location.href does.
    url: { get: (d) => d.URL, set: (d, v) => { d.location.href = toText(v); return true; } },
    urlunencoded: { get: (d) => { try { return decodeURI(d.URL); } catch (e) { return d.URL; } } },
    filecreateddate: { get: (d) => d.lastModified.split(" ")[0] },
    filesize: { get: bodySize },
    protocol: { get: (d) => protocolName(d.location.protocol) },
    execcommand: { call: documentCommand, arity: 3 },
  };
  const elementMembers = {
    all: { get: (e) => cached(allCollections, e, () => new AllCollection(e)) },
    document: { get: (e) => e.ownerDocument },
    fireevent: { call: fireEvent, arity: 2 },
    bordercolorlight: {
      get: (e) => e.getAttribute("bordercolorlight") || "",
      set: (e, v) => { e.setAttribute("bordercolorlight", toText(v)); return true; },
    },
  };
  // A value written to a text field or text area reaches the page as typing leaves it: the
  // page's own input and change listeners hear of a changed value. Other inputs share the
  // prototype, so they read and write as they natively do.
  const typedInputTypes = { text: true, password: true };
  function takesTyping(e) {
    const tag = tagOf(e);
    return tag === "textarea" || (tag === "input" && typedInputTypes[lower(String(e.type))] === true);
  }
  const textControlMembers = {
    value: {
      get: (e) => e.value,
      set: (e, v) => {
        const before = e.value;
        e.value = v;
        if (takesTyping(e) && e.value !== before) {
          dispatch(e, new InputEvent("input", { bubbles: true, inputType: "insertReplacementText", data: e.value }));
          dispatch(e, new Event("change", { bubbles: true }));
        }
        return true;
      },
    },
  };
  // Elements without a name of their own (a div, a span, a table) answer with their name
  // attribute, as the old platform did.
  const nameAttribute = {
    get: (e) => e.getAttribute("name") || "",
    set: (e, v) => { e.setAttribute("name", toText(v)); return true; },
  };
  const tableMembers = { cells: { get: cellsOf } };
  const bodyMembers = { createcontrolrange: { call: () => new ControlRange(), arity: 0 } };
  const windowMembers = {
    execscript: { call: execScript, arity: 2 },
    navigate: { call: (w, [address]) => { w.location.href = String(address); }, arity: 1 },
    frames: { get: (w) => cached(frameCollections, w, () => new FrameCollection(w)) },
    id: frameId,
  };
  // A list of nodes of any frame's realm, such as getElementsByName gives.
  const classOf = call.bind(Object.prototype.toString);
  function isNodeList(o) {
    return classOf(o) === "[object NodeList]";
  }
  // item() with no argument gives the first node, as the old platform's collections did.
  const nodeListMembers = {
    item: { call: (list, args) => (args.length === 0 ? list[0] || null : list.item(...args)), arity: 1 },
  };
  function legacyMember(o, key) {
    const own = (table) => (Object.prototype.hasOwnProperty.call(table, key) ? table[key] : null);
    if (isWindow(o)) return own(windowMembers);
    switch (nodeType(o)) {
      case 9: return own(documentMembers);
      case 1: {
        const tag = tagOf(o);
        return (tag === "table" && own(tableMembers)) || (tag === "body" && own(bodyMembers)) ||
            ((tag === "input" || tag === "textarea") && own(textControlMembers)) || own(elementMembers)
            || (key === "name" && !("name" in o) ? nameAttribute : null);
      }
      default: return isNodeList(o) ? own(nodeListMembers) : null;
    }
  }

  // --- The read, call and write rules ------------------------------------------------------------

  supplied = legacyMember;

  function reachesPageWorld(o) {
    return isWindow(o) || nodeType(o) !== 0;
  }
  function read(o, name) {
    const member = findMember(o, name);
    if (member) return readFound(o, member);
    return isObject(o) && name !== "" && reachesPageWorld(o) ? viaPageWorld(o, { op: "read", member: name }) : FAIL;
  }
  function invoke(o, name, args) {
    const member = findMember(o, name);
    if (member) return callFound(o, member, args);
    if (!isObject(o) || name === "" || !reachesPageWorld(o) || args.some(isObject)) return FAIL;
    return viaPageWorld(o, { op: "call", member: name, args });
  }
  function write(o, name, value) {
    const member = findMember(o, name);
    if (member) return writeFound(o, member, value);
    if (!isObject(o) || name === "" || !reachesPageWorld(o) || isObject(value)) return false;
    return viaPageWorld(o, { op: "write", member: name, value }) === true;
  }

  // --- Requests from the program -----------------------------------------------------------------

  function converted(value, kind) {
    switch (kind) {
      case "text": return toText(value);
      case "number": return toNumber(value);
      case "truth": return toTruth(value);
      case "object": return register(value);
      case "variant":
        if (value === FAIL || value === null || value === undefined) return null;
        switch (typeof value) {
          case "string": return ["text", wellFormed(value)];
          case "number": return ["number", value];
          case "boolean": return ["truth", value];
          case "object": case "function": return ["object", register(value)];
          default: return null;
        }
    }
    return null;
  }
  // A value that fails to convert is empty; a conversion never throws.
  function safely(fn, kind) {
    try {
      return converted(fn(), kind);
    } catch (e) {
      return converted(FAIL, kind);
    }
  }

  // A member read as text; empty when the read fails.
  function readText(o, name) {
    try {
      return toText(read(o, name));
    } catch (e) {
      return "";
    }
  }
  // A member found before, read as text; empty when the read fails.
  function readKnown(o, member) {
    try {
      return toText(readFound(o, member));
    } catch (e) {
      return "";
    }
  }
  // The engine's own item method of `collection`, found once: null to ask for each item by name,
  // FAIL when its item takes no argument. Nothing runs between the items of one request, so a
  // method found once is the one every item(k) would find.
  function itemMethodOf(collection, count) {
    try {
      const found = count > 0 ? findMember(collection, "item") : null;
      if (found && !found.legacy && found.method) {
        const method = getMember(collection, found.key);
        return takesArguments(method, found.key, 1) ? method : FAIL;
      }
    } catch (e) {
      // each item is asked for on its own
    }
    return null;
  }
  function itemOf(collection, method, k) {
    if (method === FAIL) return FAIL;
    return method ? method.call(collection, k) : invoke(collection, "item", [k]);
  }
  // The items item(0) to item(length - 1) of `collection`, registered, each followed by `member`
  // of it read as text: [id, text, id, text, ...]; with no member, runs of consecutive ids as
  // [first id, count, ...], where a first id 0 stands for that many empty items.
  // A long collection pauses (yields) now and then, so that the program hears that the page is
  // still working on it; nothing else runs in the page meanwhile.
  const BEAT_MS = 100;
  let lastBeat = 0;
  function* collect(collection, member) {
    const count = Math.trunc(safely(() => read(collection, "length"), "number"));
    const part = {
      collection, method: itemMethodOf(collection, count), member, items: [], next: 0,
      proto: undefined, known: undefined, runFirst: 0, runLength: 0,
    };
    while (part.next < count) {
      if (part.next > 0 && Date.now() - lastBeat > BEAT_MS) {
        yield;
        lastBeat = Date.now();
      }
      collectPart(part, Math.min(count, part.next + 1024));
    }
    if (part.runLength > 0) part.items.push(part.runFirst, part.runLength);
    return part.items;
  }
  // The items of `part` from part.next to `end`, in a plain function, which the engine optimises
  // better than the generator's own body. An item that cannot be had is empty.
  function collectPart(part, end) {
    const { collection, method, member, items } = part;
    // Items of one prototype share the member's resolution, as in textOfEach.
    let { proto, known, runFirst, runLength } = part;
    for (let k = part.next; k < end; k++) {
      let item = null;
      try {
        item = itemOf(collection, method, k);
      } catch (e) {
        item = null;
      }
      const id = register(item);
      if (member !== "") {
        let text = "";
        if (id) {
          let p = null;
          try {
            p = protoOf(item);
          } catch (e) {
            p = null;  // read one by one, as an object without a prototype is
          }
          if (p !== proto) {
            proto = p;
            known = undefined;
          }
          text = known ? readKnown(item, known) : readText(item, member);
          if (!known) known = cachedMember(p, member);
        }
        items.push(id, text);
      } else if (runLength > 0 && (id === 0 ? runFirst === 0 : runFirst !== 0 && runFirst + runLength === id)) {
        runLength++;
      } else {
        if (runLength > 0) items.push(runFirst, runLength);
        runFirst = id;
        runLength = 1;
      }
    }
    part.next = end;
    part.proto = proto;
    part.known = known;
    part.runFirst = runFirst;
    part.runLength = runLength;
  }

  // `member` of the items item(0) to item(length - 1) of `collection` as text, length read once,
  // each item asked for and read as the program's calls one by one would; nothing is registered.
  function textOfEach(collection, member) {
    const texts = [];
    const count = Math.trunc(safely(() => read(collection, "length"), "number"));
    const method = itemMethodOf(collection, count);
    let proto;
    let known;
    for (let k = 0; k < count; k++) {
      let item = null;
      try {
        item = itemOf(collection, method, k);
      } catch (e) {
        item = null;
      }
      if (!isObject(item) || item === FAIL) {
        texts.push("");
        continue;
      }
      // Items of one prototype share the member's resolution, as in a first-match search.
      const p = protoOf(item);
      if (p !== proto) {
        proto = p;
        known = undefined;
      }
      texts.push(known ? readKnown(item, known) : readText(item, member));
      if (!known) known = cachedMember(p, member);
    }
    return texts;
  }

  function serve(request) {
    const live = request.epoch === epoch;
    if (live) {
      // Runs of ids released alike: first id, how many, references counted for each.
      const runs = request.releases;
      for (let i = 0; i + 2 < runs.length; i += 3) release(runs[i], runs[i + 1], runs[i + 2]);
    }
    const object = (id) => (live && id ? objectAt(id) || null : null);
    const argument = (a) => {
      if (a === null || typeof a !== "object") return a;
      if ("object" in a) return object(a.object);
      if ("number" in a) return Number(a.number);
      if ("byReference" in a) return argument(a.byReference);
      return undefined;
    };
    const walk = (start, path) => {
      let o = start;
      for (const [member, isCall, args] of path) {
        const next = isCall ? invoke(o, member, args.map(argument)) : read(o, member);
        o = isObject(next) && next !== FAIL ? next : null;
      }
      return o;
    };
    // Ids and well-formed texts only, which the engine's own writer packs fastest.
    const collectAll = (start, requests, before) => {
      const lists = [];
      return new Streamed((function* () {
        lastBeat = Date.now();
        for (const [path, member] of requests) {
          let collection;
          try {
            collection = walk(start, path);
          } catch (e) {
            lists.push([]);
            continue;
          }
          lists.push(yield* collect(collection, member));
        }
      })(), () => {
        const text = new PackedJson(jsonStringify(lists));
        return before === undefined ? text : [before, text];
      });
    };
    const target = object(request.target);
    switch (request.op) {
      case "document": return register(document);
      case "value": return safely(() => (target === null ? FAIL : target), request.kind);
      case "read": return safely(() => read(target, request.member), request.kind);
      case "write": return safely(() => write(target, request.member, argument(request.value)), "truth");
      case "call": {
        const args = request.args.map(argument);
        const result = safely(() => invoke(target, request.member, args), request.kind);
        return [request.args.map((a, i) => (a !== null && typeof a === "object" && "byReference" in a ? converted(args[i], "variant") : null)), result];
      }
      case "along": {
        return safely(() => {
          const end = walk(target, request.path);
          return request.member === null ? (end === null ? FAIL : end) : read(end, request.member);
        }, request.kind);
      }
      case "writeAlong":
        return safely(() => write(walk(target, request.path), request.member, argument(request.value)), "truth");
      case "eachAlong": {
        // As the program would: length once, then item(k) and the walk from it for each k.
        const collection = walk(target, request.path);
        const count = Math.trunc(safely(() => read(collection, "length"), "number"));
        const numbers = [];
        for (let k = 0; k < count; k++) {
          numbers.push(safely(() => {
            const item = invoke(collection, "item", [k]);
            return read(walk(isObject(item) && item !== FAIL ? item : null, request.itemPath), request.member);
          }, "number"));
        }
        return numbers;
      }
      case "firstMatch": {
        const { text, targets, members } = request;
        // Objects of one prototype share their members' resolution; those the cache holds are
        // read without looking them up again.
        let proto;
        const known = [];
        for (let i = 0; i < targets.length; i++) {
          const o = object(targets[i]);
          const p = isObject(o) ? protoOf(o) : null;
          if (p !== proto) {
            proto = p;
            known.length = 0;
          }
          for (let m = 0; m < members.length; m++) {
            let found = known[m];
            let value;
            if (found) {
              value = readKnown(o, found);
            } else {
              value = readText(o, members[m]);
              known[m] = cachedMember(p, members[m]);
            }
            if (value === text) return i + 1;
          }
        }
        return 0;
      }
      case "textOfEach": {
        let collection = null;
        try {
          collection = walk(target, request.path);
        } catch (e) {
          collection = null;
        }
        return new PackedJson(jsonStringify(textOfEach(collection, request.member)));
      }
      case "collect": return collectAll(target, request.requests);
      // The top document and its collections together, whatever document the program knew.
      case "attach": return collectAll(document, request.requests, register(document));
    }
    return null;
  }

  // A reply crosses to the program as one JSON text: one string costs the engine far less than
  // the values of an array one by one. Numbers that JSON cannot write, and -0, go as their names.
  class PackedJson {
    constructor(text) { this.text = text; }
  }
  function packed(v) {
    if (v === null || v === undefined) return "null";
    switch (typeof v) {
      case "string": return jsonStringify(v);
      case "boolean": return v ? "true" : "false";
      case "number":
        if (v !== v) return '"NaN"';
        if (v === Infinity || v === -Infinity) return v > 0 ? '"Infinity"' : '"-Infinity"';
        return v === 0 && 1 / v < 0 ? '"-0"' : "" + v;
    }
    if (v instanceof PackedJson) return v.text;
    let text = "[";
    for (let i = 0; i < v.length; i++) text += (i > 0 ? "," : "") + packed(v[i]);
    return text + "]";
  }

  // A result made in steps: `steps` runs until it yields or ends, then `finish` gives the result.
  class Streamed {
    constructor(steps, finish) {
      this.steps = steps;
      this.finish = finish;
    }
  }
  // Until a streamed result is finished, each answer is this mark alone, and the extension asks
  // for more.
  const MORE = "\u0001";
  let streaming = null;
  function step() {
    let result;
    try {
      if (!streaming.steps.next().done) return MORE;
      result = streaming.finish();
    } catch (e) {
      result = null;
    }
    streaming = null;
    return packed([epoch, action, result]);
  }

  globalThis.zwAgent = Object.freeze({
    // `request` comes as JSON text, parsed here as data.
    run(request) {
      action = null;
      streaming = null;
      let result;
      try {
        result = serve(jsonParse(request));
      } catch (e) {
        result = null;
      }
      if (result instanceof Streamed) {
        streaming = result;
        return step();
      }
      return packed([epoch, action, result]);
    },
    more() {
      return streaming === null ? packed([epoch, action, null]) : step();
    },
  });
  try {
    window.webkit.messageHandlers[epochHandler].postMessage(epoch);
  } catch (e) {
    // the program learns the epoch from its first call instead
  }
})
