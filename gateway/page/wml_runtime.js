// The gateway's page runtime for WML decks: shows one card at a time, keeps the browser context's
// variables and history, runs tasks, timers and events. The deck reaches it only as the JSON data
// of the page; every value it puts into the page goes in as text, never as markup.
(function () {
  'use strict';
  const data = JSON.parse(document.querySelector('script.zw-deck').textContent);
  const store = window.sessionStorage;
  const cards = Array.from(document.querySelectorAll('section.zw-card'));
  let current = null;
  let timer = 0;

  function variables() {
    try {
      const parsed = JSON.parse(store.getItem('zw.vars') || '{}');
      return parsed && typeof parsed === 'object' ? parsed : {};
    } catch (e) {
      return {};
    }
  }
  function getVar(name) {
    const value = variables()[name];
    return typeof value === 'string' ? value : '';
  }
  function setVar(name, value) {
    if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(name)) return;
    const all = variables();
    all[name] = String(value);
    store.setItem('zw.vars', JSON.stringify(all));
  }
  function history() {
    try {
      const parsed = JSON.parse(store.getItem('zw.history') || '[]');
      return Array.isArray(parsed) ? parsed : [];
    } catch (e) {
      return [];
    }
  }

  // Percent-decoding that leaves a malformed text as it is.
  function decode(text) {
    try {
      return decodeURIComponent(text);
    } catch (e) {
      return text;
    }
  }

  function convert(value, conversion) {
    if (conversion === 'e') return encodeURIComponent(value);
    if (conversion === 'u') return decode(value);
    return value;
  }

  // $$, $name, $(name) and $(name:e|n|u) replaced by the variables' values.
  function substitute(text) {
    if (typeof text !== 'string') return '';
    return text.replace(/\$(\$|\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?::\s*([A-Za-z]*)\s*)?\)|([A-Za-z_][A-Za-z0-9_]*))/g,
      function (match, all, name, conversion, bare) {
        if (all === '$') return '$';
        return convert(getVar(name || bare), (conversion || '').charAt(0).toLowerCase());
      });
  }

  function card(id) {
    return cards.find(function (section) { return section.dataset.card === id && id !== ''; });
  }
  function cardData(section) { return data.cards[cards.indexOf(section)]; }

  // Where an address from the deck leads: a card of this deck, a page through the gateway, or
  // nowhere when it is not an http or https address.
  function resolve(reference) {
    const text = reference.replace(/[\t\n\r]/g, '').trim();
    let url;
    try {
      url = new URL(text, data.address);
    } catch (e) {
      return null;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
    const deck = new URL(data.address);
    const hash = decode(url.hash.slice(1));
    url.hash = '';
    if (url.href === deck.href && (hash === '' || card(hash))) return {card: hash};
    return {page: data.gateway + url.href + (hash ? '#' + encodeURIComponent(hash) : '')};
  }

  function applySetvars(task) {
    const values = task.setvars.map(function (pair) {
      return [substitute(pair[0]), substitute(pair[1])];
    });
    values.forEach(function (pair) { setVar(pair[0], pair[1]); });
  }

  function post(page, fields) {
    const form = document.createElement('form');
    form.method = 'post';
    form.action = page;
    form.enctype = 'application/x-www-form-urlencoded';
    form.acceptCharset = 'utf-8';
    fields.forEach(function (pair) {
      const input = document.createElement('input');
      input.type = 'hidden';
      input.name = pair[0];
      input.value = pair[1];
      form.appendChild(input);
    });
    document.body.appendChild(form);
    HTMLFormElement.prototype.submit.call(form);
  }

  function run(which) {
    const task = typeof which === 'number' ? data.tasks[which] : which;
    if (!task || task.kind === 'noop') return;
    if (task.kind === 'prev') {
      stopTimer();
      applySetvars(task);
      window.history.back();
      return;
    }
    if (task.kind === 'refresh') {
      applySetvars(task);
      show(current, 'refresh');
      return;
    }
    const fields = task.fields.map(function (pair) {
      return [substitute(pair[0]), substitute(pair[1])];
    });
    const href = substitute(task.href);
    if (typeof ZwWmlScript !== 'undefined' && ZwWmlScript.isCall(href)) {
      stopTimer();
      applySetvars(task);
      ZwWmlScript.call(href, data.address, scriptBrowser);
      return;
    }
    const target = resolve(href);
    if (!target) return;  // an address the gateway does not fetch: nothing happens
    stopTimer();
    applySetvars(task);
    if (target.card !== undefined && task.method !== 'post' && fields.length === 0) {
      const id = target.card || cards[0].dataset.card;
      if (current && id === current.dataset.card) {
        show(current, 'refresh');
      } else {
        window.location.hash = encodeURIComponent(id);
      }
      return;
    }
    let page = target.page || data.gateway + data.address;
    if (task.method === 'post') {
      post(page, fields);
      return;
    }
    if (fields.length) {
      const query = fields.map(function (pair) {
        return encodeURIComponent(pair[0]) + '=' + encodeURIComponent(pair[1]);
      }).join('&');
      const hash = page.indexOf('#');
      const tail = hash < 0 ? '' : page.slice(hash);
      page = hash < 0 ? page : page.slice(0, hash);
      page += (page.indexOf('?', data.gateway.length) < 0 ? '?' : '&') + query + tail;
    }
    window.location.assign(page);
  }

  // The WML input format: A a N X x M m codes, a count or * before the last code, \c for a
  // literal character.
  function formatPattern(format) {
    const classes = {
      A: '[^a-z0-9]', a: '[^A-Z0-9]', N: '[0-9]', X: '[^a-z]', x: '[^A-Z]', M: '[\\s\\S]',
      m: '[\\s\\S]',
    };
    let pattern = '';
    for (let i = 0; i < format.length; i++) {
      const c = format.charAt(i);
      if (c === '\\' && i + 1 < format.length) {
        pattern += format.charAt(++i).replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
      } else if (c === '*' && classes[format.charAt(i + 1)]) {
        pattern += classes[format.charAt(++i)] + '*';
      } else if (/[1-9]/.test(c)) {
        let count = c;
        while (/[0-9]/.test(format.charAt(i + 1))) count += format.charAt(++i);
        if (!classes[format.charAt(i + 1)]) return null;
        pattern += classes[format.charAt(++i)] + '{0,' + count + '}';
      } else if (classes[c]) {
        pattern += classes[c];
      } else {
        return null;
      }
    }
    return new RegExp('^' + pattern + '$');
  }
  function acceptable(input, value) {
    if (value === '') return input.dataset.emptyok === 'true' || !input.dataset.format;
    const pattern = input.dataset.format ? formatPattern(input.dataset.format) : null;
    return !pattern || pattern.test(value);
  }

  function setupInput(input) {
    const name = input.dataset.name;
    const known = Object.prototype.hasOwnProperty.call(variables(), name);
    input.value = known ? getVar(name) : substitute(input.dataset.value || '');
    if (!known && name && acceptable(input, input.value)) setVar(name, input.value);
    input.oninput = function () {
      const ok = acceptable(input, input.value);
      input.classList.toggle('zw-invalid', !ok);
      if (ok && name) setVar(name, input.value);
    };
  }

  function optionValues(select) {
    return Array.from(select.options).map(function (option) {
      return option.dataset.value !== undefined ? substitute(option.dataset.value) : option.value;
    });
  }
  function storeSelection(select) {
    const values = optionValues(select);
    const picked = [];
    const indices = [];
    Array.from(select.options).forEach(function (option, i) {
      if (option.selected) {
        picked.push(values[i]);
        indices.push(String(i + 1));
      }
    });
    if (select.dataset.name) setVar(select.dataset.name, picked.join(';'));
    if (select.dataset.iname) setVar(select.dataset.iname, indices.join(';'));
  }
  // The default choice as WML sets it: iname's variable, ivalue, name's variable, value, else
  // the first option of a single choice.
  function setupSelect(select) {
    const values = optionValues(select);
    const vars = variables();
    let indices = null;
    if (select.dataset.iname && vars[select.dataset.iname]) {
      indices = vars[select.dataset.iname].split(';').map(Number);
    } else if (select.dataset.ivalue) {
      indices = substitute(select.dataset.ivalue).split(';').map(Number);
    } else {
      const named = select.dataset.name && vars[select.dataset.name] ? vars[select.dataset.name]
          : select.dataset.value !== undefined ? substitute(select.dataset.value) : null;
      if (named !== null) {
        const wanted = named.split(';');
        indices = values.map(function (v, i) { return wanted.indexOf(v) >= 0 ? i + 1 : 0; });
      }
    }
    Array.from(select.options).forEach(function (option, i) {
      option.selected = !!indices && indices.indexOf(i + 1) >= 0;
      if (option.dataset.text !== undefined) option.textContent = substitute(option.dataset.text);
    });
    if (!select.multiple && select.selectedIndex < 0 && select.options.length) {
      select.selectedIndex = 0;
    }
    storeSelection(select);
    let before = Array.from(select.options).map(function (o) { return o.selected; });
    select.onchange = function () {
      storeSelection(select);
      const picked = Array.from(select.options).find(function (o, i) {
        return o.selected && !before[i];
      });
      before = Array.from(select.options).map(function (o) { return o.selected; });
      if (picked && picked.dataset.task !== undefined) run(Number(picked.dataset.task));
    };
  }

  // Values that depend on variables, filled in as text.
  function fill(section) {
    section.querySelectorAll('.zw-var').forEach(function (place) {
      place.textContent = convert(getVar(place.dataset.var), place.dataset.conv || '');
    });
    section.querySelectorAll('[data-alt]').forEach(function (image) {
      image.alt = substitute(image.dataset.alt);
    });
    section.querySelectorAll('[data-title]').forEach(function (element) {
      element.title = substitute(element.dataset.title);
    });
    section.querySelectorAll('img[data-src]').forEach(function (image) {
      const target = resolve(substitute(image.dataset.src));
      if (target && target.page) image.src = target.page;
    });
    section.querySelectorAll('input.zw-input').forEach(setupInput);
    section.querySelectorAll('select.zw-select').forEach(setupSelect);
    const title = substitute(cardData(section).title).trim() || data.address;
    document.title = title;
    document.querySelector('.zw-title').textContent = title;
  }

  function stopTimer() {
    if (timer) window.clearTimeout(timer);
    timer = 0;
  }
  function startTimer(info) {
    const event = info.ontimer;
    if (!info.timer || event < 0) return;
    const name = info.timer.name;
    let tenths = parseInt(name && getVar(name) !== '' ? getVar(name) : substitute(info.timer.value), 10);
    if (!(tenths >= 0)) return;
    if (name) setVar(name, String(tenths));
    timer = window.setTimeout(function () {
      timer = 0;
      if (name) setVar(name, '0');
      run(event);
    }, tenths * 100);
  }

  function show(section, how) {
    stopTimer();
    cards.forEach(function (other) { other.hidden = other !== section; });
    current = section;
    const info = cardData(section);
    if (how === 'forward' && info.newcontext) {
      store.setItem('zw.vars', '{}');
      store.setItem('zw.history', JSON.stringify([data.address + '#' + section.dataset.card]));
    }
    fill(section);
    const event = how === 'forward' ? info.onenterforward
        : how === 'backward' ? info.onenterbackward : -1;
    if (event >= 0) {
      run(event);
      return;
    }
    startTimer(info);
  }

  // Which way the user came, from the context's own history of cards.
  function enter() {
    const id = decode(window.location.hash.slice(1));
    const section = card(id) || cards[0];
    const key = data.address + '#' + section.dataset.card;
    const stack = history();
    let how = 'forward';
    if (stack.length >= 2 && stack[stack.length - 2] === key) {
      stack.pop();
      how = 'backward';
    } else if (stack.length && stack[stack.length - 1] === key) {
      how = 'refresh';
    } else {
      stack.push(key);
      if (stack.length > 100) stack.shift();
    }
    store.setItem('zw.history', JSON.stringify(stack));
    show(section, how);
  }

  // What a WMLScript run may do to the deck, applied once its function has returned.
  const scriptBrowser = Object.freeze({
    getVar: getVar,
    setVar: setVar,
    // An absolute address, taken as written: "$" in it is no variable.
    go: function (address) {
      run({kind: 'go', href: address.replace(/\$/g, '$$$$'), method: 'get', fields: [],
        setvars: []});
    },
    prev: function () { run({kind: 'prev', setvars: []}); },
    refresh: function () { if (current) show(current, 'refresh'); },
    redraw: function () { if (current) fill(current); },
    newContext: function () {
      store.setItem('zw.vars', '{}');
      store.setItem('zw.history', JSON.stringify(current ? [data.address + '#' +
          current.dataset.card] : []));
    },
    card: function () {
      return current ? data.address + '#' + encodeURIComponent(current.dataset.card) : null;
    },
  });

  document.addEventListener('click', function (event) {
    const link = event.target.closest && event.target.closest('a[data-task]');
    if (!link) return;
    event.preventDefault();
    run(Number(link.dataset.task));
  });
  window.addEventListener('hashchange', enter);
  window.addEventListener('pageshow', function (event) {
    if (event.persisted) enter();
  });
  enter();
})();
