// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { readFileSync } from 'node:fs';

// The text the window injects, run against a stand-in of the native side (read from web/).
const script = readFileSync('../src/framework/bridge/bridge_script.js', 'utf8');

type Reply = string | [string, string];
type Road = 'call' | 'message' | 'fetch';
interface Request {
  road: Road;
  cmd: string;
  args: unknown;
}
interface Stage {
  side?: boolean; // the extension is there
  call?: boolean; // its call() takes the text
  stage?: boolean; // its stage() takes a text
}
type Internals = Record<string, any>;

const KIB = 1024;
const bigText = (n: number) => 'x'.repeat(n);

// Runs the script on a fresh window. `answer` plays the window's command handler: it gets each
// request as the window reads it (staged texts put back) and gives the reply's wire form.
function boot(
  answer: (request: Request) => Reply = () => '{"ok":true,"value":null}',
  opts: Stage = {},
) {
  const requests: Request[] = [];
  const staged = new Map<string, string>();
  let receiver: ((token: string, body: unknown) => void) | undefined;
  const take = (token: string) => {
    const text = staged.get(token);
    staged.delete(token);
    if (text === undefined) throw new Error(`token ${token} taken twice`);
    return text;
  };
  const withStrings = (args: any, strings?: Record<string, string>) => {
    for (const [key, token] of Object.entries(strings ?? {})) args[key] = take(token);
    return args;
  };
  const reply = (road: Road, cmd: string, args: unknown) => {
    const request = { road, cmd, args };
    requests.push(request);
    return answer(request);
  };
  const decode = (road: Road, message: any): Reply => {
    if (typeof message === 'string') {
      const { cmd, args } = JSON.parse(message);
      return reply(road, cmd, args);
    }
    if (message.bytes) return reply(road, message.cmd, 'bytes');
    const text = message.staged !== undefined ? take(message.staged) : message.args;
    return reply(road, message.cmd, withStrings(JSON.parse(text), message.strings));
  };
  const handler = { postMessage: vi.fn(async (message: unknown) => decode('message', message)) };
  const side = {
    call: vi.fn((text: string, done: (reply: unknown) => void) => {
      if (opts.call === false) return false;
      Promise.resolve().then(() => done(decode('call', text)));
      return true;
    }),
    stage: vi.fn((text: string) => {
      if (opts.stage === false) return undefined;
      const token = `t${staged.size + 1}`;
      staged.set(token, text);
      return token;
    }),
    attach: (fn: typeof receiver) => (receiver = fn),
  };
  const answers = new Map<string, { ok: boolean; body: string }>();
  const fetch = vi.fn(async (url: string, init: { method?: string; body?: string }) => {
    let body: string;
    if (url === '/__bridge/call' && init.method === 'POST') {
      const { cmd, args } = JSON.parse(init.body!);
      body = reply('fetch', cmd, args) as string;
    } else {
      const held = answers.get(url) ?? { ok: false, body: '' };
      answers.delete(url);
      if (!held.ok) return { ok: false, text: async () => '' };
      body = held.body;
    }
    return { ok: true, text: async () => body };
  });
  const win: Record<string, any> = { webkit: { messageHandlers: { wrenhaven: handler } } };
  if (opts.side !== false) win.__WRENHAVEN_SIDE__ = side;
  const run = () => new Function('window', 'fetch', script)(win, fetch);
  run();
  return {
    win,
    run,
    internals: win.__WRENHAVEN_INTERNALS__ as Internals,
    handler,
    side,
    fetch,
    requests,
    staged,
    push: (token: string, body: unknown) => receiver!(token, body),
    holdAnswer: (url: string, body: string) => answers.set(url, { ok: true, body }),
  };
}

// What a promise came to, to compare settled and rejected values alike.
const outcome = (p: Promise<unknown>) =>
  p.then(
    (value) => ({ value }),
    (error) => ({ error }),
  );

describe('the bridge script', () => {
  it('defines the two globals once, frozen, and hides the side channel', () => {
    const { win, run, internals } = boot();
    expect(Object.keys(internals)).toEqual([
      'invoke',
      'listen',
      'unlisten',
      'deliver',
      'deliverPushed',
      'closeRequested',
      'holdEvents',
      'eventsHeld',
      'sideChannel',
    ]);
    expect(internals.sideChannel).toBe(true);
    expect(Object.isFrozen(internals) && Object.isFrozen(win.__WRENHAVEN__)).toBe(true);
    expect(Object.keys(win.__WRENHAVEN__)).toEqual([
      'core',
      'event',
      'dialog',
      'window',
      'opener',
      'path',
      'fs',
      'app',
    ]);
    expect('__WRENHAVEN_SIDE__' in win).toBe(false);
    for (const name of ['__WRENHAVEN_INTERNALS__', '__WRENHAVEN__']) {
      expect(Object.getOwnPropertyDescriptor(win, name)).toMatchObject({
        writable: false,
        configurable: false,
        enumerable: false,
      });
    }
    run();
    expect(win.__WRENHAVEN_INTERNALS__).toBe(internals);

    expect(boot(undefined, { side: false }).internals.sideChannel).toBe(false);
    const bare: Record<string, unknown> = {};
    new Function('window', 'fetch', script)(bare, undefined);
    expect(bare).toEqual({});
  });

  const api: [string, (w: Record<string, any>) => unknown, string, unknown][] = [
    [
      'window.minimize',
      (w) => w.__WRENHAVEN__.window.minimize(),
      'plugin:window|minimize',
      { label: 'main' },
    ],
    [
      'path.join',
      (w) => w.__WRENHAVEN__.path.join('a', 'b'),
      'plugin:path|join',
      { paths: ['a', 'b'] },
    ],
    [
      'dialog.ask',
      (w) => w.__WRENHAVEN__.dialog.ask('m', { title: 't' }),
      'plugin:dialog|ask',
      { message: 'm', title: 't' },
    ],
    [
      'event.emitTo',
      (w) => w.__WRENHAVEN__.event.emitTo('main', 'e', 1),
      'plugin:event|emit_to',
      { target: 'main', event: 'e', payload: 1 },
    ],
    [
      'fs.watch',
      (w) => w.__WRENHAVEN__.fs.watch('/p'),
      'plugin:fs|watch',
      { paths: ['/p'], options: {} },
    ],
    ['confirm()', (w) => w.confirm(), 'plugin:dialog|confirm', { message: '' }],
    ['alert()', (w) => w.alert(7), 'plugin:dialog|message', { message: '7' }],
  ];
  it.each(api)('maps %s to its plug-in operation', async (_, call, cmd, args) => {
    const { win, requests } = boot();
    await call(win);
    expect(requests).toEqual([{ road: 'call', cmd, args }]);
  });

  const roads: [string, Stage, Road][] = [
    ['the side channel', {}, 'call'],
    ['a script message where call() refuses', { call: false }, 'message'],
    ['a script message without the extension', { side: false }, 'message'],
  ];
  const replies: [string, Reply, object][] = [
    ['a value', '{"ok":true,"value":{"b":1,"a":[2,"二"]}}', { value: { b: 1, a: [2, '二'] } }],
    ['no value', '{"ok":true}', { value: undefined }],
    [
      'an error record, exactly',
      '{"ok":false,"error":{"code":"ENOENT","message":"文件不存在"}}',
      { error: { code: 'ENOENT', message: '文件不存在' } },
    ],
    ['an error text', '{"ok":false,"error":"命令不存在"}', { error: '命令不存在' }],
    ['no envelope', 'Internal error', { error: 'no answer' }],
  ];
  describe.each(roads)('a small call through %s', (_, opts, road) => {
    it.each(replies)('settles with %s', async (_, wire, expected) => {
      const { internals, requests } = boot(() => wire, opts);
      const result = await outcome(internals.invoke('read_file', { path: '/a', limit: 3 }));
      expect(result).toEqual(expected);
      if ('value' in expected && expected.value) {
        expect(Object.keys((result as { value: object }).value)).toEqual(['b', 'a']);
      }
      expect(requests).toEqual([{ road, cmd: 'read_file', args: { path: '/a', limit: 3 } }]);
    });

    it('sends one text that says whether the extension is there', async () => {
      const { internals, handler, side } = boot(undefined, opts);
      await internals.invoke('ping');
      await internals.invoke('nested', { list: [1, { deep: true }] });
      const texts = (road === 'call' ? side.call : handler.postMessage).mock.calls.map((c) => c[0]);
      const flag = opts.side !== false;
      expect(texts).toEqual([
        `{"cmd":"ping","side":${flag},"args":{}}`,
        `{"cmd":"nested","side":${flag},"args":{"list":[1,{"deep":true}]}}`,
      ]);
    });
  });

  it('rejects a call whose side-channel answer is lost', async () => {
    const { internals, side } = boot();
    side.call.mockImplementationOnce((_text, done) => (done(undefined), true));
    await expect(internals.invoke('x', {})).rejects.toBe('no answer');
  });

  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;
  let deep: unknown = 1;
  for (let i = 0; i < 1001; i++) deep = [deep];
  const refused: [string, unknown, string][] = [
    ['a function', { fn: () => 1 }, 'invalid args `fn` for command `c`: a function cannot be sent'],
    ['a symbol', { s: [Symbol('s')] }, 'invalid args `s` for command `c`: a symbol cannot be sent'],
    ['a BigInt', { n: { v: 1n } }, 'invalid args `n` for command `c`: a BigInt cannot be sent'],
    [
      'a cycle',
      { c: cyclic },
      'invalid args `c` for command `c`: a cyclic structure cannot be sent',
    ],
    [
      'deep nesting',
      { d: deep },
      'invalid args `d` for command `c`: nested deeper than 1000 levels',
    ],
    [
      'an array holding a function',
      [() => 1],
      'invalid args for command `c`: a function cannot be sent',
    ],
    [
      'a toJSON that throws',
      {
        t: {
          toJSON: () => {
            throw new Error('坏了');
          },
        },
      },
      'invalid args for command `c`: 坏了',
    ],
  ];
  it.each(refused)('refuses %s before anything is sent', async (_, args, message) => {
    const { internals, handler, side, fetch } = boot();
    await expect(internals.invoke('c', args)).rejects.toBe(message);
    expect(handler.postMessage.mock.calls.length + side.call.mock.calls.length).toBe(0);
    expect(fetch).not.toHaveBeenCalled();
  });

  it('hands large bytes to the window as a message of their own', async () => {
    const { internals, requests } = boot();
    await internals.invoke('write_file', new Uint8Array(300 * KIB));
    expect(requests).toEqual([{ road: 'message', cmd: 'write_file', args: 'bytes' }]);
  });

  it('delivers events to their listeners until they stop listening', async () => {
    const { win, internals, requests, push } = boot();
    const seen: unknown[] = [];
    const a = await internals.listen('out', (p: unknown) => seen.push(['a', p]));
    await internals.listen('out', () => {
      throw new Error('listener fault');
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const stop = await win.__WRENHAVEN__.event.listen('out', (e: unknown) => seen.push(['b', e]));
    expect(requests.map((r) => r.args)).toEqual(Array(3).fill({ event: 'out', side: true }));
    expect(requests.map((r) => r.cmd)).toEqual(Array(3).fill('plugin:event|listen'));

    expect(
      internals.deliver([
        ['out', 1],
        ['other', 2],
        ['out', 3],
      ]),
    ).toBe(false);
    internals.unlisten('out', a);
    stop();
    internals.deliver([['out', 4]]);
    expect(seen).toEqual([
      ['a', 1],
      ['b', { event: 'out', payload: 1 }],
      ['a', 3],
      ['b', { event: 'out', payload: 3 }],
    ]);
    expect(error).toHaveBeenCalledTimes(3);

    // A held batch is answered with true until every hold is let go.
    internals.holdEvents(true);
    internals.holdEvents(true);
    internals.holdEvents(false);
    expect([internals.deliver([]), internals.eventsHeld()]).toEqual([true, true]);
    internals.holdEvents(false);
    internals.holdEvents(false);
    expect(internals.eventsHeld()).toBe(false);

    // Large batches come through the side channel: one event's bare text, or a batch's JSON.
    seen.length = 0;
    await internals.listen('term', (p: unknown) => seen.push(p));
    push('e1', 'bare text');
    const one = internals.deliverPushed('e1', 'term');
    const many = internals.deliverPushed('e2');
    push('e2', '[["term","x"],["term","y"]]');
    expect(await Promise.all([one, many])).toEqual([false, false]);
    expect(seen).toEqual(['bare text', 'x', 'y']);
    error.mockRestore();
  });

  it('tells the window whether a listener took the close', async () => {
    const { internals } = boot();
    expect(internals.closeRequested()).toBe(false);
    const fn = vi.fn();
    await internals.listen('window-close-requested', fn);
    expect(internals.closeRequested()).toBe(true);
    expect(fn).toHaveBeenCalledWith(null);
  });

  const large = bigText(300 * KIB);
  const pushed: [string, string, unknown, unknown][] = [
    ['JSON', '{"ok":true,"pushed":"p1","text":false}', '{"rows":[1,2]}', { rows: [1, 2] }],
    ['text', '{"ok":true,"pushed":"p1","text":true}', large, large],
    ['a lost body', '{"ok":true,"pushed":"p1","text":true}', null, 'no answer'],
  ];
  describe.each(['before', 'after'])('a pushed answer arriving %s its envelope', (order) => {
    it.each(pushed)('settles the call with its %s', async (_, envelope, body, expected) => {
      const { internals, push } = boot(() => envelope);
      if (order === 'before') push('p1', body);
      const call = outcome(internals.invoke('read_file', { path: '/big' }));
      if (order === 'after') {
        await new Promise((resolve) => setTimeout(resolve, 0));
        push('p1', body);
      }
      expect(await call).toEqual(body === null ? { error: expected } : { value: expected });
    });
  });

  const beside: [string, Reply, unknown][] = [
    ['its text beside the envelope', ['{"ok":true,"text":true}', large], large],
    ['its JSON beside the envelope', ['{"ok":true,"json":true}', '{"n":[1]}'], { n: [1] }],
    ['JSON fetched from its address', '{"ok":true,"answer":"/__bridge/answer/a1"}', { n: [1] }],
    [
      'text fetched from its address',
      '{"ok":true,"answer":"/__bridge/answer/a1","text":true}',
      '{"n":[1]}',
    ],
  ];
  it.each(beside)('takes a large answer as %s', async (_, wire, expected) => {
    const { internals, fetch, holdAnswer } = boot(() => wire, { side: false });
    holdAnswer('/__bridge/answer/a1', '{"n":[1]}');
    await expect(internals.invoke('read_file', {})).resolves.toEqual(expected);
    if (typeof wire === 'string') {
      expect(fetch.mock.calls).toEqual([['/__bridge/answer/a1', { cache: 'no-store' }]]);
      // The answer is held for one fetch: a second use of the address fails.
      await expect(internals.invoke('read_file', {})).rejects.toBe('no answer');
    }
  });

  const records = Array.from({ length: 20_000 }, (_, i) => `entry ${i}`);
  const requestsCases: [string, Stage, unknown, Road, number][] = [
    ['a large text, staged as it is', {}, { path: '/f', content: large }, 'message', 1],
    ['large arguments, staged as JSON', {}, { names: records }, 'message', 1],
    [
      'a large text, posted without the extension',
      { side: false },
      { path: '/f', content: large },
      'fetch',
      0,
    ],
    [
      'a large text the side channel refuses, posted',
      { stage: false },
      { content: large },
      'fetch',
      2,
    ],
  ];
  it.each(requestsCases)('sends %s', async (_, opts, args, road, stageCalls) => {
    const { internals, requests, side, staged } = boot(undefined, opts);
    await internals.invoke('write_file', args);
    expect(requests).toEqual([{ road, cmd: 'write_file', args }]);
    expect(side.stage).toHaveBeenCalledTimes(stageCalls);
    expect(staged.size).toBe(0);
  });
});
