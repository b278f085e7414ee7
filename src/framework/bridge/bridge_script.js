// The page side of the bridge, injected by the window at document start into the top frame,
// before any page script. Arguments go out as JSON text, checked first for what JSON cannot
// carry; a large request is posted to the page scheme instead of the script message. Every
// answer is an envelope of JSON text, so that members arrive in the order the native side wrote
// them and a rejection carries exactly the error value; a large answer comes beside its
// envelope, unescaped, or through the web process's side channel when it is there: large
// requests are staged with it and large answers arrive from it.
//
// It runs as it stands (no module syntax, no build step); `native_side.d.ts` describes what it
// finds on the window.
(function () {
  'use strict';
  if (window.__WRENHAVEN_INTERNALS__) return;
  // Set from here on: the script stops just below without it.
  var handler = /** @type {BridgeMessageHandler} */ (
    window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.wrenhaven
  );
  if (!handler) return;
  /** @typedef {(payload: unknown) => void} Listener */
  /** @type {Map<string, Map<number, Listener>>} */
  var listeners = new Map();
  var nextId = 1;
  var kMaxDepth = 1000;
  var kLargeRequest = 256 * 1024;
  var side = window.__WRENHAVEN_SIDE__;
  if (side) delete window.__WRENHAVEN_SIDE__;
  // Pushed answers by token: those that came before their envelope, and envelopes waiting.
  /** @type {Map<string, unknown>} */
  var early = new Map();
  /** @type {Map<string, (body: unknown) => void>} */
  var waiting = new Map();
  if (side) {
    side.attach(function (token, body) {
      var wait = waiting.get(token);
      if (!wait) return early.set(token, body);
      waiting.delete(token);
      wait(body);
    });
  }
  /**
   * @param {string} token
   * @param {boolean} text the answer is the text itself, else its JSON text
   * @returns {Promise<unknown>}
   */
  function claim(token, text) {
    /** @type {Promise<unknown>} */
    var body;
    if (early.has(token)) {
      body = Promise.resolve(early.get(token));
      early.delete(token);
    } else {
      body = new Promise(function (resolve) {
        waiting.set(token, resolve);
      });
    }
    return body.then(function (value) {
      if (typeof value !== 'string') throw 'no answer';
      return text ? value : JSON.parse(value);
    });
  }

  /** @param {unknown} v */
  function isBytes(v) {
    return v instanceof ArrayBuffer || ArrayBuffer.isView(v);
  }
  /**
   * Why the value cannot travel as JSON, or ''.
   * @param {any} value
   * @param {number} depth
   * @param {object[]} path the records above it
   * @returns {string}
   */
  function problem(value, depth, path) {
    var kind = typeof value;
    if (kind === 'function') return 'a function cannot be sent';
    if (kind === 'symbol') return 'a symbol cannot be sent';
    if (kind === 'bigint') return 'a BigInt cannot be sent';
    if (kind !== 'object' || value === null) return '';
    if (depth > kMaxDepth) return 'nested deeper than ' + kMaxDepth + ' levels';
    if (path.indexOf(value) >= 0) return 'a cyclic structure cannot be sent';
    if (typeof value.toJSON === 'function') return '';
    path.push(value);
    var keys = Object.keys(value);
    for (var i = 0; i < keys.length; i++) {
      var why = problem(value[keys[i]], depth + 1, path);
      if (why) return why;
    }
    path.pop();
    return '';
  }
  /**
   * @param {string} cmd
   * @param {any} args
   */
  function checkArgs(cmd, args) {
    var top =
      typeof args === 'object' && args !== null && !Array.isArray(args) ? Object.keys(args) : null;
    if (!top) {
      var why = problem(args, 0, []);
      return why ? 'invalid args for command `' + cmd + '`: ' + why : '';
    }
    for (var i = 0; i < top.length; i++) {
      var reason = problem(args[top[i]], 1, [args]);
      if (reason) return 'invalid args `' + top[i] + '` for command `' + cmd + '`: ' + reason;
    }
    return '';
  }
  /**
   * @param {any} e
   * @returns {string}
   */
  function failure(e) {
    return typeof e === 'string' ? e : String((e && e.message) || e);
  }
  /**
   * @param {any} reply the envelope's JSON text, or [envelope, payload] for a large answer
   * @returns {unknown}
   */
  function settle(reply) {
    var payload;
    if (Array.isArray(reply)) {
      payload = reply[1];
      reply = reply[0];
    }
    var answer;
    try {
      answer = JSON.parse(reply);
    } catch (e) {
      throw 'no answer';
    }
    if (!answer.ok) throw answer.error;
    if (answer.pushed !== undefined) return claim(answer.pushed, answer.text);
    if (answer.text) return answer.answer === undefined ? payload : fetched(answer.answer, true);
    if (answer.json) return JSON.parse(payload);
    if (answer.answer !== undefined) return fetched(answer.answer, false);
    return answer.value;
  }
  /**
   * @param {string} address
   * @param {boolean} text
   * @returns {Promise<unknown>}
   */
  function fetched(address, text) {
    return fetch(address, { cache: 'no-store' })
      .then(function (response) {
        if (!response.ok) throw 'no answer';
        return response.text();
      })
      .then(
        function (body) {
          return text ? body : JSON.parse(body);
        },
        function (e) {
          throw failure(e);
        },
      );
  }
  // Large texts among the top-level arguments go to the side channel as they are, never as
  // JSON: {rest, strings: {key: token}}, or null when there are none or it cannot take them.
  /**
   * @param {any} args
   * @returns {{ rest: Record<string, unknown>, strings: Record<string, string> } | null}
   */
  function stageTexts(args) {
    if (!side || typeof args !== 'object' || args === null || Array.isArray(args)) return null;
    /** @type {Record<string, unknown>} */
    var rest = {};
    /** @type {Record<string, string>} */
    var strings = {};
    var any = false;
    var keys = Object.keys(args);
    for (var i = 0; i < keys.length; i++) {
      var value = args[keys[i]];
      if (typeof value !== 'string' || value.length < kLargeRequest) {
        rest[keys[i]] = value;
        continue;
      }
      var token = side.stage(value);
      if (typeof token !== 'string') return null;
      strings[keys[i]] = token;
      any = true;
    }
    return any ? { rest: rest, strings: strings } : null;
  }
  // The start of each command's message text, made once.
  /** @type {Map<string, string>} */
  var heads = new Map();
  /** @param {string} cmd */
  function head(cmd) {
    var text = heads.get(cmd);
    if (text === undefined) {
      text = '{"cmd":' + JSON.stringify(cmd) + ',"side":' + !!side + ',"args":';
      if (heads.size < 512) heads.set(cmd, text);
    }
    return text;
  }
  // The JSON text of arguments that are one record of short texts, numbers, booleans and nulls,
  // as most calls' are, or undefined: those need none of the checks below, and every step
  // before the message leaves adds to the round trip.
  /**
   * @param {any} args
   * @returns {string | undefined}
   */
  function plainText(args) {
    if (
      typeof args !== 'object' ||
      args === null ||
      Array.isArray(args) ||
      typeof args.toJSON === 'function'
    )
      return undefined;
    var keys = Object.keys(args);
    for (var i = 0; i < keys.length; i++) {
      var value = args[keys[i]];
      var kind = typeof value;
      if (
        kind === 'string'
          ? value.length >= kLargeRequest
          : kind !== 'number' && kind !== 'boolean' && value !== null
      )
        return undefined;
    }
    var text = JSON.stringify(args);
    return text.length < kLargeRequest ? text : undefined;
  }
  // A small call's text, settled: through the side channel, whose answer settles the call as it
  // arrives (every step between the answer and the caller adds to the round trip), else as a
  // script message.
  var sideCall = side && typeof side.call === 'function' ? side.call : null;
  /**
   * @param {string} text
   * @returns {Promise<unknown>}
   */
  function post(text) {
    if (!sideCall) return handler.postMessage(text).then(settle);
    var call = sideCall;
    return new Promise(function (resolve, reject) {
      var sent = call(text, function (reply) {
        if (typeof reply !== 'string') return reject('no answer');
        try {
          resolve(settle(reply));
        } catch (e) {
          reject(e);
        }
      });
      if (!sent) handler.postMessage(text).then(settle).then(resolve, reject);
    });
  }
  /**
   * The call's answer, settled.
   * @param {string} cmd
   * @param {unknown} args
   * @returns {Promise<unknown>}
   */
  function send(cmd, args) {
    var plain = plainText(args);
    if (plain !== undefined) return post(head(cmd) + plain + '}');
    if (isBytes(args)) return handler.postMessage({ cmd: cmd, bytes: true }).then(settle);
    var why = checkArgs(cmd, args);
    if (why) return Promise.reject(why);
    var staged = stageTexts(args);
    var text;
    try {
      text = JSON.stringify(staged ? staged.rest : args);
    } catch (e) {
      return Promise.reject('invalid args for command `' + cmd + '`: ' + failure(e));
    }
    if (text === undefined) text = 'null';
    var strings = staged ? staged.strings : undefined;
    if (text.length < kLargeRequest && !strings) {
      // One string crosses to the window process for less than an object of several members.
      return post(head(cmd) + text + '}');
    }
    if (text.length < kLargeRequest)
      return handler
        .postMessage({ cmd: cmd, args: text, strings: strings, side: !!side })
        .then(settle);
    var token = side ? side.stage(text) : null;
    if (typeof token === 'string')
      return handler
        .postMessage({ cmd: cmd, staged: token, strings: strings, side: true })
        .then(settle);
    if (strings)
      return Promise.reject('invalid args for command `' + cmd + '`: the arguments cannot be sent');
    var body = '{"cmd":' + JSON.stringify(cmd) + ',"args":' + text + '}';
    return fetch('/__bridge/call', { method: 'POST', body: body, cache: 'no-store' })
      .then(
        function (response) {
          return response.text();
        },
        function (e) {
          throw failure(e);
        },
      )
      .then(settle);
  }
  /**
   * @param {unknown} cmd
   * @param {unknown} [args]
   */
  function invoke(cmd, args) {
    try {
      return send(String(cmd), args === undefined ? {} : args);
    } catch (e) {
      return Promise.reject(failure(e));
    }
  }
  /**
   * @param {string} event
   * @param {Listener} fn
   * @returns {Promise<number>}
   */
  function listen(event, fn) {
    var id = nextId++;
    var set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Map()));
    set.set(id, fn);
    return invoke('plugin:event|listen', { event: event, side: !!side }).then(function () {
      return id;
    });
  }
  /**
   * @param {string} event
   * @param {number} id
   */
  function unlisten(event, id) {
    var set = listeners.get(event);
    if (set) set.delete(id);
  }
  // A listener that cannot keep up holds the events back; the answer of deliver tells the
  // native side to stop handing over batches until eventsHeld() turns false.
  var holds = 0;
  /** @param {boolean} hold */
  function holdEvents(hold) {
    holds = Math.max(0, holds + (hold ? 1 : -1));
  }
  function eventsHeld() {
    return holds > 0;
  }
  /**
   * Called natively with one batch of [event, payload] pairs.
   * @param {[string, unknown][]} batch
   * @returns {boolean} the events are held
   */
  function deliver(batch) {
    for (var i = 0; i < batch.length; i++) {
      var set = listeners.get(batch[i][0]);
      if (!set) continue;
      set.forEach(function (fn) {
        try {
          fn(batch[i][1]);
        } catch (e) {
          console.error(e);
        }
      });
    }
    return holds > 0;
  }
  // A large batch comes through the side channel: the text of the one event `name`, else the
  // batch as JSON text. Answered once it is delivered.
  /**
   * @param {string} token
   * @param {unknown} name
   * @returns {Promise<boolean>}
   */
  function deliverPushed(token, name) {
    return claim(token, true).then(
      /** @param {any} text */
      function (text) {
        return deliver(typeof name === 'string' ? [[name, text]] : JSON.parse(text));
      },
      function (e) {
        console.error(e);
        return holds > 0;
      },
    );
  }

  // Called natively, never queued, when the window is asked to close: true once a listener of
  // window-close-requested has taken it (the page then closes the window itself, or keeps it);
  // false leaves the close to go on.
  function closeRequested() {
    var taken = false;
    var set = listeners.get('window-close-requested');
    if (set)
      set.forEach(function (fn) {
        try {
          fn(null);
          taken = true;
        } catch (e) {
          console.error(e);
        }
      });
    return taken;
  }

  var internals = Object.freeze({
    invoke: invoke,
    listen: listen,
    unlisten: unlisten,
    deliver: deliver,
    deliverPushed: deliverPushed,
    closeRequested: closeRequested,
    holdEvents: holdEvents,
    eventsHeld: eventsHeld,
    sideChannel: !!side,
  });
  Object.defineProperty(window, '__WRENHAVEN_INTERNALS__', { value: internals });

  /**
   * @param {string} service
   * @param {string} op
   * @param {Record<string, unknown>} [args]
   */
  function plugin(service, op, args) {
    return invoke('plugin:' + service + '|' + op, args || {});
  }
  /** @param {string} op */
  function win(op) {
    return function (/** @type {unknown} */ value) {
      return plugin('window', op, { label: 'main', value: value });
    };
  }
  /** @typedef {Record<string, (...args: any[]) => unknown>} ApiGroup */
  /** @type {ApiGroup} */
  var windowApi = {};
  [
    'start_dragging',
    'start_resize_dragging',
    'minimize',
    'maximize',
    'unmaximize',
    'toggle_maximize',
    'close',
    'destroy',
    'is_maximized',
    'is_minimized',
    'is_focused',
    'title',
    'inner_size',
    'scale_factor',
  ].forEach(function (op) {
    windowApi[op] = win(op);
  });

  Object.defineProperty(window, '__WRENHAVEN__', {
    value: Object.freeze(
      /** @type {Record<string, ApiGroup>} */ ({
        core: { invoke: invoke },
        event: {
          listen: function (event, fn) {
            return listen(event, function (payload) {
              fn({ event: event, payload: payload });
            }).then(function (id) {
              return function () {
                unlisten(event, id);
              };
            });
          },
          unlisten: unlisten,
          emit: function (event, payload) {
            return plugin('event', 'emit', { event: event, payload: payload });
          },
          emitTo: function (target, event, payload) {
            return plugin('event', 'emit_to', { target: target, event: event, payload: payload });
          },
        },
        dialog: {
          open: function (options) {
            return plugin('dialog', 'open', { options: options || {} });
          },
          save: function (options) {
            return plugin('dialog', 'save', { options: options || {} });
          },
          message: function (m, o) {
            return plugin('dialog', 'message', Object.assign({ message: m }, o));
          },
          ask: function (m, o) {
            return plugin('dialog', 'ask', Object.assign({ message: m }, o));
          },
          confirm: function (m, o) {
            return plugin('dialog', 'confirm', Object.assign({ message: m }, o));
          },
        },
        window: windowApi,
        opener: {
          openUrl: function (url) {
            return plugin('opener', 'open_url', { url: url });
          },
          revealItemInDir: function (path) {
            return plugin('opener', 'reveal_item_in_dir', { path: path });
          },
        },
        path: {
          homeDir: function () {
            return plugin('path', 'home_dir');
          },
          join: function () {
            return plugin('path', 'join', { paths: Array.prototype.slice.call(arguments) });
          },
          dirname: function (p) {
            return plugin('path', 'dirname', { path: p });
          },
          basename: function (p, ext) {
            return plugin('path', 'basename', { path: p, ext: ext });
          },
          extname: function (p) {
            return plugin('path', 'extname', { path: p });
          },
          normalize: function (p) {
            return plugin('path', 'normalize', { path: p });
          },
          isAbsolute: function (p) {
            return plugin('path', 'is_absolute', { path: p });
          },
          resolve: function () {
            return plugin('path', 'resolve', { paths: Array.prototype.slice.call(arguments) });
          },
        },
        fs: {
          exists: function (p) {
            return plugin('fs', 'exists', { path: p });
          },
          readTextFile: function (p) {
            return plugin('fs', 'read_text_file', { path: p });
          },
          watch: function (p, o) {
            return plugin('fs', 'watch', { paths: [p], options: o || {} });
          },
        },
        app: {
          getVersion: function () {
            return plugin('app', 'version');
          },
          getName: function () {
            return plugin('app', 'name');
          },
          getIdentifier: function () {
            return plugin('app', 'identifier');
          },
        },
      }),
    ),
  });

  // alert() and confirm() become native boxes; confirm answers with a promise of the choice.
  window.alert = function (/** @type {unknown} */ m) {
    return plugin('dialog', 'message', { message: String(m === undefined ? '' : m) });
  };
  // @ts-expect-error: the page's confirm() is not the browser's
  window.confirm = function (/** @type {unknown} */ m) {
    return plugin('dialog', 'confirm', { message: String(m === undefined ? '' : m) });
  };
})();
