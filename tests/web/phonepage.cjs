// Drives the phone stock-take page in Debian's headless Chromium, its camera
// fed a video of printed labels, through one scenario a run (settings.scenario):
// counting by camera and offline, a label held in view, opening offline,
// 退出 offline, another user's queued scans, the layout at a width, camera
// errors and a held sign-in.
// Usage: node phonepage.cjs <settings.json>; exits 0 when every step passed.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const CDP = require('chrome-remote-interface');

const settings = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const StepMs = 90000; // a step that has not happened by then never will

function startChromium(profile) {
  const args = [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--no-default-browser-check', `--user-data-dir=${profile}`,
    '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    // The server's own certificate, as a phone trusts it once by hand.
    '--ignore-certificate-errors',
    // The camera prompt answered at once: yes, or no when the scenario refuses it.
    '--use-fake-device-for-media-stream',
    `--use-fake-ui-for-media-stream${settings.cameraFailure === 'denied' ? '=deny' : ''}`,
    ...(settings.video ? [`--use-file-for-fake-video-capture=${settings.video}`] : []),
    'about:blank'];
  const browser = spawn(settings.chromium, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const port = new Promise((resolve, reject) => {
    let seen = '';
    browser.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(seen);
      if (found) resolve(Number(found[1]));
    });
    browser.on('exit', (code) => reject(new Error(`chromium ended (${code}): ${seen}`)));
  });
  return { browser, port };
}

// The server as anything but the browser sees it: a request with `cookie`.
function serverSays(pathname, cookie) {
  return new Promise((resolve, reject) => {
    const request = https.request(new URL(pathname, settings.url), {
      rejectUnauthorized: false, headers: cookie ? { Cookie: cookie } : {} }, (response) => {
      response.resume();
      response.on('end', () => resolve(response.statusCode));
    });
    request.on('error', reject);
    request.end();
  });
}

// One page of the browser with what the scenarios need of it.
async function connect(debugPort) {
  const { webSocketDebuggerUrl } = await CDP.Version({ port: debugPort });
  const browser = await CDP({ target: webSocketDebuggerUrl });
  const pages = await CDP.List({ port: debugPort });
  const client = await CDP({ port: debugPort, target: pages.find((t) => t.type === 'page') });
  const { Page, Runtime, Network } = client;
  await Promise.all([Page.enable(), Runtime.enable(), Network.enable()]);
  await client.Emulation.setDeviceMetricsOverride({ width: settings.width || 390, height: 844, deviceScaleFactor: 1,
    mobile: true });
  Runtime.consoleAPICalled(({ type, args }) => console.log(`page ${type}:`, args.map((a) => a.value).join(' ')));
  Runtime.exceptionThrown(({ exceptionDetails }) => console.log('page exception:', exceptionDetails.text,
    exceptionDetails.exception && exceptionDetails.exception.description));
  // Every buzz the page makes (its beep goes with it).
  await Page.addScriptToEvaluateOnNewDocument({ source:
    "window.buzzes = []; navigator.vibrate = (pattern) => { window.buzzes.push(pattern); return true; };" });

  // The scans the page sends and what the server answered, in order.
  const scans = [];
  const posted = new Map();
  Network.requestWillBeSent(({ requestId, request }) => {
    if (request.method === 'POST' && /\/scans$/.test(request.url))
      posted.set(requestId, JSON.parse(request.postData || '{}'));
  });
  Network.loadingFinished(async ({ requestId }) => {
    const body = posted.get(requestId);
    if (!body) return;
    const answer = await Network.getResponseBody({ requestId }).catch(() => ({ body: '{}' }));
    scans.push({ code: body.code, result: JSON.parse(answer.body).result });
  });

  // Confirmations are answered from a list, and remembered.
  const asked = [];
  const answers = [];
  Page.javascriptDialogOpening(({ message }) => {
    asked.push(message);
    Page.handleJavaScriptDialog({ accept: answers.length ? answers.shift() : true });
  });

  // A cut network cuts the service worker off too: it has a target of its own.
  let conditions = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  const workers = new Set();
  const follow = async (sessionId) => {
    await browser.send('Network.enable', {}, sessionId);
    await browser.send('Network.emulateNetworkConditions', conditions, sessionId);
  };
  browser.Target.attachedToTarget(({ sessionId, targetInfo }) => {
    if (targetInfo.type !== 'service_worker') return;
    workers.add(sessionId);
    follow(sessionId).catch(() => workers.delete(sessionId));
  });
  browser.Target.detachedFromTarget(({ sessionId }) => workers.delete(sessionId));
  browser.Target.targetCreated(({ targetInfo }) => {
    if (targetInfo.type === 'service_worker')
      browser.Target.attachToTarget({ targetId: targetInfo.targetId, flatten: true }).catch(() => {});
  });
  await browser.Target.setDiscoverTargets({ discover: true });
  const setOffline = async (offline) => {
    conditions = { ...conditions, offline };
    await Network.emulateNetworkConditions(conditions);
    for (const sessionId of workers) await browser.send('Network.emulateNetworkConditions', conditions, sessionId);
  };

  const value = async (expression) => {
    const { result, exceptionDetails } = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  };
  const until = async (what, expression) => {
    const end = Date.now() + StepMs;
    for (;;) {
      // The page may still be loading: not there yet.
      if (await value(expression).catch(() => false)) return;
      if (Date.now() > end) {
        const shown = await value('document.body.innerText').catch((e) => e.message);
        throw new Error(`never: ${what}\n--- the page shows ---\n${shown}`);
      }
      await new Promise((r) => setTimeout(r, 200));
    }
  };
  const text = (id) => `document.getElementById('${id}').textContent`;
  const shown = (id) => `!document.getElementById('${id}').hidden`;
  const click = (id) => value(`document.getElementById('${id}').click()`);
  const expect = async (what, expression) => {
    if (!(await value(expression))) throw new Error(`not so: ${what} (${expression})`);
  };
  const signIn = async (user, password) => {
    await until('the sign-in form', `${shown('signInPage')} && document.getElementById('accountSet').options.length > 0`);
    await value(`document.getElementById('user').value = ${JSON.stringify(user)};
                 document.getElementById('password').value = ${JSON.stringify(password)};
                 document.getElementById('signIn').click()`);
  };
  const type = (code) => value(`document.getElementById('code').value = ${JSON.stringify(code)};
                                document.getElementById('typed').requestSubmit()`);
  const openStockTake = async () => {
    await Page.navigate({ url: `${settings.url}?pd=${encodeURIComponent(settings.stockTake)}` });
  };
  const showsStockTake = `${shown('countPage')} && ${text('number')} === ${JSON.stringify(settings.stockTake)}`;
  const cookie = async () => {
    const { cookies } = await Network.getCookies({ urls: [settings.url] });
    const session = cookies.find((c) => c.name === 'asset_session');
    return session ? `${session.name}=${session.value}` : '';
  };
  return { browser, client, value, until, text, shown, click, expect, signIn, type, openStockTake, showsStockTake,
    setOffline, scans, asked, answers, cookie };
}

const scenarios = {
  // Sign in, count by camera, count one typed code with the network cut,
  // and see it sent once the network returns.
  async counting(p) {
    const { value, until, text } = p;
    console.log('step: open the address the printed sheet carries');
    await p.openStockTake();
    await until('the sign-in form', `${p.shown('signInPage')} && document.getElementById('accountSet').options.length > 0`);

    console.log('step: a wrong password is refused');
    await p.signIn(settings.user, 'wrong');
    await until('the refusal', `${text('signInMessage')}.includes('用户名或密码错误')`);

    console.log('step: sign in');
    await p.signIn(settings.user, settings.password);
    await until('the stock-take from the address', p.showsStockTake);

    console.log('step: scan the labels with the camera');
    await p.click('camera');
    await until('both labels counted', `${text('counted')} === '${settings.cameraCounts}'`);
    await p.click('camera');
    const recent = await value(`${text('recent')}`);
    for (const number of settings.cameraNumbers) {
      if (!recent.includes(number)) throw new Error(`${number} not among the recent scans: ${recent}`);
    }

    console.log('step: cut the network and type a code');
    await p.setOffline(true);
    await p.type(settings.typed);
    await until('the scan kept on the phone', `${text('pending')} === '1' && ${text('result')}.includes('已存在本机')`);
    const kept = await value("JSON.parse(localStorage.getItem('stocktake-queue'))");
    if (kept.length !== 1 || kept[0].code !== settings.typed) throw new Error(`queue: ${JSON.stringify(kept)}`);
    if (await value(text('counted')) !== settings.cameraCounts) throw new Error('counted without a network');

    console.log('step: the network returns');
    await p.setOffline(false);
    await until('the kept scan sent and counted', `${text('pending')} === '0' && ${text('counted')} === '${settings.finalCounts}'`);
  },

  // The video shows one label long, another briefly, then nothing: the label
  // in view counts once without a sound again; back in view it is 已扫描过.
  async labelInView(p) {
    const { value, until, text } = p;
    await p.openStockTake();
    await p.signIn(settings.user, settings.password);
    await until('the stock-take', p.showsStockTake);
    await p.click('camera');
    const [held, brief] = settings.cameraCodes;
    console.log('step: both labels counted, then each seen again after it left the view');
    const end = Date.now() + StepMs * 2;
    const again = (code) => p.scans.some((s) => s.code === code && s.result === '已扫描过');
    while (!(again(held) && again(brief))) {
      if (Date.now() > end) throw new Error(`never seen again: ${JSON.stringify(p.scans)}`);
      await new Promise((r) => setTimeout(r, 200));
    }
    await p.click('camera');
    console.log(`scans sent: ${JSON.stringify(p.scans)}`);
    const counted = p.scans.filter((s) => s.result === '已计数').map((s) => s.code).sort();
    if (JSON.stringify(counted) !== JSON.stringify([...settings.cameraCodes].sort()))
      throw new Error(`counted: ${JSON.stringify(counted)}`);
    // Still in view, a label is not sent again: between two sendings of one
    // label the other one always came.
    for (let i = 1; i < p.scans.length; i += 1) {
      if (p.scans[i].code === p.scans[i - 1].code) throw new Error(`sent again while in view: ${JSON.stringify(p.scans)}`);
    }
    // A sound for each answer, none for a label only seen again.
    const settled = Date.now() + StepMs;
    let buzzes = await value('window.buzzes.length');
    while (buzzes !== p.scans.length) {
      if (Date.now() > settled) throw new Error(`${buzzes} buzzes for ${p.scans.length} scans sent`);
      await new Promise((r) => setTimeout(r, 200));
      buzzes = await value('window.buzzes.length');
    }
    // Each label listed once.
    const lines = await value("[...document.querySelectorAll('#recent li')].map((li) => li.textContent)");
    for (const number of settings.cameraNumbers) {
      if (lines.filter((line) => line.includes(number)).length !== 1) throw new Error(`recent: ${JSON.stringify(lines)}`);
    }
  },

  // The page, its decoder and the open stock-take are kept: a reload without
  // a network shows it, says 离线, and counting goes on.
  async offline(p) {
    const { value, until, text, shown } = p;
    await p.openStockTake();
    await p.signIn(settings.user, settings.password);
    await until('the stock-take', p.showsStockTake);
    console.log('step: the service worker keeps the page and the stock-take');
    await until('the worker in charge', 'navigator.serviceWorker.controller !== null');
    await until('the stock-take kept', `caches.open('stocktake-data').then((c) => c.match('/api/stocktakes/${settings.stockTake}')).then(Boolean)`);

    console.log('step: reload without a network');
    await p.setOffline(true);
    await p.client.Page.reload({ ignoreCache: true });
    await until('the stock-take shown offline', `${p.showsStockTake} && ${shown('offline')} && ${shown('countCopy')}`);
    await p.expect('its copy says 离线', `${text('countCopy')}.startsWith('离线')`);
    await p.expect('its lines', `${text('lines')}.includes(${JSON.stringify(settings.line)})`);
    await p.expect('the decoder loaded', "typeof ZXing === 'object'");

    console.log('step: count by typing and by camera offline');
    await p.type(settings.typed);
    await until('the typed scan kept', `${text('pending')} === '1' && ${text('recent')}.includes('待发送')`);
    await p.click('camera');
    await until('the label kept too', `${text('pending')} === '2'`);
    await p.click('camera');
    const kept = await value("JSON.parse(localStorage.getItem('stocktake-queue')).map((s) => s.code)");
    if (kept[0] !== settings.typed || kept.length !== 2) throw new Error(`queue: ${JSON.stringify(kept)}`);

    console.log('step: the network returns');
    await p.setOffline(false);
    await until('both sent and counted, online again',
      `${text('pending')} === '0' && ${text('counted')} === '${settings.finalCounts}' && !${shown('offline')} && !${shown('countCopy')}`);
  },

  // 退出 without a network: the phone is signed out at once, the server
  // hears of it when the network returns, and the cookie is never used again.
  async signOutOffline(p) {
    const { value, until, text, shown } = p;
    await p.openStockTake();
    await p.signIn(settings.user, settings.password);
    await until('the stock-take', p.showsStockTake);
    await until('the worker in charge', 'navigator.serviceWorker.controller !== null');
    const session = await p.cookie();
    if (await serverSays('/api/session', session) !== 200) throw new Error('not signed in on the server');

    console.log('step: 退出 offline');
    await p.setOffline(true);
    await p.click('signOut');
    await until('signed out on the phone', `${shown('signInPage')} && ${text('who')} === ''`);
    await p.expect('the 退出 remembered', "localStorage.getItem('stocktake-signout') === '1' && localStorage.getItem('stocktake-who') === null");
    // The server has not heard of it yet.
    if (await serverSays('/api/session', session) !== 200) throw new Error('the session ended without a network');

    console.log('step: a reload offline stays signed out');
    await p.client.Page.reload({ ignoreCache: true });
    await until('the sign-in page offline', `${shown('signInPage')} && ${text('signInMessage')}.startsWith('离线')`);
    await p.expect('nobody shown', `${text('who')} === '' && document.getElementById('countPage').hidden`);

    console.log('step: the network returns');
    await p.setOffline(false);
    await until('the 退出 delivered', "localStorage.getItem('stocktake-signout') === null");
    if (await serverSays('/api/session', session) !== 401) throw new Error('the session outlived 退出');
    await until('the sign-in form again', `${shown('signInPage')} && document.getElementById('accountSet').options.length > 0`);
    await p.client.Page.reload({ ignoreCache: true });
    await until('a reload still signed out', `${shown('signInPage')} && document.getElementById('accountSet').options.length > 0`);
    await p.expect('nobody shown', `${text('who')} === ''`);
  },

  // A scan queued by one user is not sent as the next one: he takes it over
  // or throws it away.
  async othersScans(p) {
    const { until, text, shown } = p;
    // A scan kept offline, then the session ends meanwhile (as after half an hour idle).
    const queuedThenExpired = async (code) => {
      await p.setOffline(true);
      await p.type(code);
      await until('the scan kept', `${text('pending')} === '1'`);
      await p.client.Network.clearBrowserCookies();
      await p.setOffline(false);
      await until('asked to sign in again', `${shown('signInPage')} && ${text('signInMessage')} === '登录已过期，请重新登录'`);
    };
    await p.openStockTake();

    console.log('step: the counter queues a scan, the administrator signs in');
    await p.signIn(settings.counter, settings.counterPassword);
    await until('the stock-take as the counter', p.showsStockTake);
    await queuedThenExpired(settings.typed);
    const sentBefore = p.scans.length;
    await p.signIn(settings.user, settings.password);
    await until('the stock-take with the counter\'s scan waiting',
      `${p.showsStockTake} && ${shown('others')} && ${text('othersText')} === '有 1 条 ${settings.counter} 的扫描未发送'`);
    await until('the stock-take read', `${text('book')} !== '0'`);
    await p.expect('not sent as his own', `${text('pending')} === '0' && ${text('counted')} === '0'`);
    if (p.scans.length !== sentBefore) throw new Error(`sent: ${JSON.stringify(p.scans)}`);

    console.log('step: 由我发送');
    await p.click('takeOver');
    await until('sent and counted', `${text('counted')} === '1' && document.getElementById('others').hidden`);

    console.log('step: the administrator queues a scan, the counter signs in and throws it away');
    await queuedThenExpired(settings.discarded);
    await p.signIn(settings.counter, settings.counterPassword);
    await until('the administrator\'s scan waiting', `${shown('others')} && ${text('othersText')} === '有 1 条 ${settings.user} 的扫描未发送'`);
    p.answers.push(false);
    await p.click('discard');
    await p.expect('kept when not confirmed', `${shown('others')} && JSON.parse(localStorage.getItem('stocktake-queue')).length === 1`);
    p.answers.push(true);
    await p.click('discard');
    await until('thrown away', "document.getElementById('others').hidden && JSON.parse(localStorage.getItem('stocktake-queue')).length === 0");
    const question = `丢弃 ${settings.user} 的 1 条扫描吗？丢弃后不能恢复。`;
    if (JSON.stringify(p.asked) !== JSON.stringify([question, question])) throw new Error(`asked: ${JSON.stringify(p.asked)}`);
  },

  // Every control a thumb's size, names on one line, nothing wider than the
  // screen: measured on each page.
  async layout(p) {
    const { value, until } = p;
    const check = async (where) => {
      const problems = await value(`(() => {
        const problems = [];
        const visible = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
        const describe = (el) => el.id || el.className || el.tagName + ' ' + el.textContent.slice(0, 20);
        if (document.documentElement.scrollWidth > innerWidth)
          problems.push('page ' + document.documentElement.scrollWidth + ' wide');
        for (const el of document.querySelectorAll('button, input, select, summary')) {
          if (!visible(el)) continue;
          const box = el.getBoundingClientRect();
          if (box.width < 44 || box.height < 44) problems.push(describe(el) + ' ' + box.width + 'x' + box.height);
          if (box.left < 0 || box.right > innerWidth) problems.push(describe(el) + ' outside the screen');
        }
        for (const el of document.querySelectorAll('h1, .who, .name')) {
          if (!visible(el) || !el.textContent) continue;
          const style = getComputedStyle(el);
          const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.4;
          const box = el.getBoundingClientRect();
          if (box.height > line * 1.5) problems.push(describe(el) + ' on more than one line');
          if (el.scrollWidth > el.clientWidth && style.textOverflow !== 'ellipsis') problems.push(describe(el) + ' cut off');
          if (box.right > innerWidth) problems.push(describe(el) + ' outside the screen');
        }
        return problems;
      })()`);
      if (problems.length) throw new Error(`at ${settings.width} px, ${where}: ${problems.join('; ')}`);
    };
    // The long names really are longer than the screen.
    const ellipsized = (selector) => value(`[...document.querySelectorAll('${selector}')].some((el) => el.scrollWidth > el.clientWidth)`);

    await p.openStockTake();
    await until('the sign-in form', `${p.shown('signInPage')} && document.getElementById('accountSet').options.length > 0`);
    await check('signing in');
    // Another user's scan waiting shows its bar with both buttons.
    await value(`localStorage.setItem('stocktake-queue', JSON.stringify([{ id: 'left-by-another-1', set: '1', userId: '99',
      user: ${JSON.stringify(settings.counter)}, key: ${JSON.stringify(settings.stockTake)}, code: 'X', at: '' }]))`);
    await p.signIn(settings.user, settings.password);
    await until('the stock-take', `${p.showsStockTake} && ${p.shown('others')} && document.querySelectorAll('#recent li').length > 0`);
    await value("document.querySelector('details.lines').open = true");
    await check('counting');
    if (!(await ellipsized('#who')) || !(await ellipsized('#number')) || !(await ellipsized('#recent .name')))
      throw new Error('the long names fit: nothing tested');
    await p.click('back');
    await until('the list', `${p.shown('listPage')} && document.querySelectorAll('#stockTakes button').length > 0`);
    await check('choosing');
    if (process.env.PHONEPAGE_SCREENSHOT) {
      const { data } = await p.client.Page.captureScreenshot({ format: 'png' });
      fs.writeFileSync(process.env.PHONEPAGE_SCREENSHOT, Buffer.from(data, 'base64'));
    }
  },

  // The camera refuses: the page says why in Chinese.
  async cameraError(p) {
    const { value, until, text } = p;
    await p.openStockTake();
    await p.signIn(settings.user, settings.password);
    await until('the stock-take', p.showsStockTake);
    const failure = settings.cameraFailure;
    if (failure === 'denied') {
      // The browser's prompt says no (see startChromium).
    } else if (failure === 'insecure') {
      // As on a plain http:// address.
      await value("Object.defineProperty(navigator, 'mediaDevices', { value: undefined })");
    } else {
      await value(`navigator.mediaDevices.getUserMedia = () => Promise.reject(${failure})`);
    }
    await p.click('camera');
    await until('the camera refused', `document.getElementById('result').className.includes('error')`);
    const said = await value(text('result'));
    if (said !== settings.cameraMessage) throw new Error(`said: ${said}`);
    await p.expect('no camera shown', `!document.querySelector('.camera').classList.contains('on') && ${text('camera')} === '打开相机扫描'`);
  },

  // After repeated failures the page says roughly how long to wait.
  async signInHold(p) {
    const { until, text } = p;
    await p.openStockTake();
    for (let i = 1; i <= 5; i += 1) {
      await p.signIn(settings.user, 'wrong');
      await until(`failure ${i}`, `${text('signInMessage')}.includes('用户名或密码错误')`);
      await p.value("document.getElementById('signInMessage').textContent = ''");
    }
    await p.signIn(settings.user, settings.password);
    await until('the wait named', `${text('signInMessage')} === '登录失败次数过多，请约 1 分钟后再试'`);
  },
};

async function main() {
  // A fresh profile in the caller's temporary folder, which it removes.
  const profile = settings.profile || fs.mkdtempSync(path.join(os.tmpdir(), 'phonepage-'));
  const { browser, port } = startChromium(profile);
  let page;
  try {
    page = await connect(await port);
    const scenario = scenarios[settings.scenario || 'counting'];
    if (!scenario) throw new Error(`no scenario ${settings.scenario}`);
    await scenario(page);
    // For a look at the page by a person: PHONEPAGE_SCREENSHOT=file.png
    if (process.env.PHONEPAGE_SCREENSHOT && settings.scenario !== 'layout') {
      const { data } = await page.client.Page.captureScreenshot({ format: 'png' });
      fs.writeFileSync(process.env.PHONEPAGE_SCREENSHOT, Buffer.from(data, 'base64'));
    }
    console.log('all steps passed');
  } finally {
    if (page) {
      await page.client.close().catch(() => {});
      await page.browser.close().catch(() => {});
    }
    if (browser.exitCode === null && browser.signalCode === null) {
      const ended = new Promise((resolve) => browser.once('exit', resolve));
      browser.kill('SIGTERM');
      await ended;
    }
    // Its helper processes may still be leaving files behind.
    if (!settings.profile) {
      try {
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      } catch (e) {
        console.log(`left ${profile}: ${e.message}`);
      }
    }
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error.stack || error);
  process.exit(1);
});
