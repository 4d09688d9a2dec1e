'use strict';
// The phone's stock-take: sign in, choose a stock-take, scan labels with the
// camera or type a code. Every scan goes into a queue in the page's storage
// first, with the user who made it, and is sent in order, so scans made
// without a network are sent once it returns; each carries its own id, so
// one sent twice counts once. A service worker (sw.js) keeps the page and
// the open stock-take, so the page also opens without a network.
(() => {
  const $ = (id) => document.getElementById(id);
  const QueueKey = 'stocktake-queue';
  const WhoKey = 'stocktake-who';         // who is signed in: the page opens offline as him
  const SignOutKey = 'stocktake-signout'; // a 退出 the server has not heard of yet
  const DataCache = 'stocktake-data';     // the service worker's copies of stock-takes
  const Kinds = { '已计数': 'counted', '不在盘点范围': 'scope', '无此资产': 'unknown', '已扫描过': 'repeated',
    '待发送': 'queued' };
  const SameLabelMs = 3000; // a label seen again this soon is the one still in view

  let current = null;   // key of the stock-take being counted
  let opening = null;   // key of the stock-take asked for and not yet answered
  let me = null;        // { user, userId, accountSet } of the signed-in user; null: nobody
  let recent = [];      // the stock-take's last scans, newest first, as the server has them
  let sending = false;
  let stream = null;
  let decode = null;
  const seen = new Map(); // code -> when the camera last saw it
  let audio = null;
  let wasSignedIn = false; // an ended session is worth a word, a first visit is not
  const wanted = new URLSearchParams(location.search).get('pd');

  function show(page) {
    for (const id of ['signInPage', 'listPage', 'countPage']) $(id).hidden = id !== page;
    $('signOut').hidden = page === 'signInPage';
    showOthers();
  }

  class Offline extends Error {}

  async function api(path, body) {
    // After 退出 the old session's cookie serves only to end it.
    if (path !== '/api/signout' && !(await endSession()))
      throw new Offline('signing out first');
    const init = { credentials: 'same-origin', cache: 'no-store' };
    if (body !== undefined) {
      init.method = 'POST';
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, init);
    } catch (e) {
      throw new Offline(e.message);
    }
    let data = {};
    try { data = await response.json(); } catch (e) { /* an empty answer */ }
    if (response.status === 401 && data.signIn) signedOut(wasSignedIn ? data.error : '');
    // The service worker's copy, kept when the network was there.
    const copy = response.headers.get('X-Offline-Copy');
    return { status: response.status, ok: response.ok, data, copy };
  }

  // Sign-in and sign-out

  function remembered() {
    try { return JSON.parse(localStorage.getItem(WhoKey)); } catch (e) { return null; }
  }

  // The stock-takes kept for opening offline are the signed-in user's alone.
  function forgetData() {
    if (window.caches) caches.delete(DataCache).catch(() => {});
  }

  function signedOut(message) {
    me = null; // nothing is sent until someone signs in again
    localStorage.removeItem(WhoKey);
    forgetData();
    stopCamera();
    show('signInPage');
    $('who').textContent = '';
    $('signInMessage').textContent = message || '';
    $('user').value = $('user').value || localStorage.getItem('stocktake-user') || '';
    return accountSets();
  }

  async function accountSets() {
    try {
      const reply = await api('/api/accountsets');
      const select = $('accountSet');
      const chosen = select.value || localStorage.getItem('stocktake-accountset');
      select.replaceChildren(...(reply.data.accountSets || []).map((set) => new Option(`${set.id}. ${set.name}`, set.id)));
      if (chosen) select.value = chosen;
      network(true);
    } catch (e) {
      network(false);
      $('signInMessage').textContent = '离线：联网后才能登录';
    }
  }

  async function signIn() {
    $('signInMessage').textContent = '';
    const body = { accountSet: $('accountSet').value, user: $('user').value.trim(), password: $('password').value };
    let reply;
    try {
      reply = await api('/api/signin', body);
    } catch (e) {
      $('signInMessage').textContent = '无法连接服务器，请检查网络';
      return;
    }
    $('password').value = '';
    if (!reply.ok) {
      $('signInMessage').textContent = reply.data.error || '登录失败';
      return;
    }
    localStorage.setItem('stocktake-accountset', body.accountSet);
    localStorage.setItem('stocktake-user', body.user);
    signedIn(reply.data);
  }

  function signedIn(who) {
    wasSignedIn = true;
    const before = remembered();
    me = { user: who.user, userId: String(who.userId), accountSet: String(who.accountSet) };
    if (!before || before.userId !== me.userId || before.accountSet !== me.accountSet) forgetData();
    localStorage.setItem(WhoKey, JSON.stringify(me));
    $('who').textContent = `${who.user}（帐套${who.accountSet}）`;
    keep(queue());
    const key = wanted || sessionStorage.getItem('stocktake-current');
    if (key) open(key); else list();
    send();
  }

  // 退出 takes effect on the phone at once; the server hears of it as soon
  // as it can be reached, before anything else is asked of it.
  async function signOut() {
    const waiting = mine().length;
    if (waiting && !confirm(`还有 ${waiting} 条扫描未发送，退出后要重新登录才能发送。确定退出吗？`)) return;
    localStorage.setItem(SignOutKey, '1');
    sessionStorage.removeItem('stocktake-current');
    current = null;
    signedOut('');
  }

  // Ends the session a 退出 left on the server; false while it cannot.
  async function endSession() {
    if (!localStorage.getItem(SignOutKey)) return true;
    try {
      const reply = await api('/api/signout', {});
      if (reply.ok) localStorage.removeItem(SignOutKey);
      return reply.ok;
    } catch (e) {
      return false;
    }
  }

  // Choosing a stock-take

  async function list() {
    stopCamera();
    current = null;
    sessionStorage.removeItem('stocktake-current');
    show('listPage');
    $('listMessage').textContent = '';
    let reply;
    try {
      reply = await api('/api/stocktakes');
    } catch (e) {
      network(false);
      $('listMessage').textContent = '离线：本机没有存盘点单，联网后再选';
      return;
    }
    if (!reply.ok) return;
    shownCopy('listCopy', reply.copy);
    const items = (reply.data.stockTakes || []).map((take) => {
      const button = document.createElement('button');
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = take.number || take.key;
      const detail = document.createElement('small');
      detail.className = 'name';
      detail.textContent = [take.scope, take.counter && `盘点人 ${take.counter}`, take.date].filter(Boolean).join(' · ');
      button.append(name, detail);
      button.addEventListener('click', () => open(take.key));
      const item = document.createElement('li');
      item.append(button);
      return item;
    });
    $('stockTakes').replaceChildren(...items);
    if (!items.length) $('listMessage').textContent = '还没有盘点单：请先在电脑上新增资产盘点并保存';
  }

  // Shows stock-take `key`; `again`: the one shown, read anew after scans.
  async function open(key, again) {
    let reply;
    if (!again) opening = key;
    try {
      reply = await api(`/api/stocktakes/${encodeURIComponent(key)}`);
    } catch (e) {
      if (again) return;
      network(false);
      await list();
      $('listMessage').textContent = '离线：这张盘点单没有存在本机，联网后再打开';
      return;
    }
    if (opening === key) opening = null;
    if (reply.status === 401 || (again && key !== current)) return;
    if (!reply.ok) {
      await list();
      $('listMessage').textContent = reply.data.error || '打不开这张盘点单';
      return;
    }
    const take = reply.data;
    current = take.key;
    sessionStorage.setItem('stocktake-current', current);
    $('number').textContent = take.number || take.key;
    $('scope').textContent = `${take.scope}${take.counter ? ' · 盘点人 ' + take.counter : ''}`;
    totals(take.totals);
    $('lines').replaceChildren(...(take.lines || []).map(lineItem));
    recent = take.recent || [];
    showRecent();
    shownCopy('countCopy', reply.copy);
    if (!again) {
      showResult('', '对准资产标签扫描');
      show('countPage');
    }
  }

  // What is shown is the phone's copy of `at`, not what the server has now.
  function shownCopy(id, at) {
    const box = $(id);
    box.hidden = !at;
    if (!at) return;
    const when = new Date(at);
    const time = `${when.getMonth() + 1}月${when.getDate()}日 ${String(when.getHours()).padStart(2, '0')}:${String(when.getMinutes()).padStart(2, '0')}`;
    box.textContent = `离线：显示的是 ${time} 存在本机的数据`;
    network(false);
  }

  function totals(t) {
    if (!t) return;
    $('counted').textContent = t.counted;
    $('book').textContent = t.book;
    $('actual').textContent = t.actual;
    $('firstScan').hidden = !(t.scans === 0 && t.lines > 0);
  }

  function lineItem(line) {
    const item = document.createElement('li');
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = [line.group, line.department].filter(Boolean).join(' · ') || '全部';
    const numbers = document.createElement('b');
    numbers.textContent = `${line.actual}/${line.book}`;
    item.append(name, numbers);
    return item;
  }

  // Scans and their queue

  function queue() {
    try { return JSON.parse(localStorage.getItem(QueueKey)) || []; } catch (e) { return []; }
  }

  // A scan is sent only by the user who made it, into his account set.
  function isMine(scan) {
    return me !== null && String(scan.set) === me.accountSet && String(scan.userId) === me.userId;
  }

  function mine() {
    return queue().filter(isMine);
  }

  function sameMaker(a, b) {
    return String(a.set) === String(b.set) && String(a.userId) === String(b.userId);
  }

  function keep(items) {
    localStorage.setItem(QueueKey, JSON.stringify(items));
    $('pending').textContent = me ? items.filter(isMine).length : items.length;
    showOthers();
    if (current) showRecent();
  }

  // Scans another user left: sent only when the one signed in takes them
  // over (the server logs whose they were), or thrown away.
  function othersScans() {
    if (!me) return [];
    const others = queue().filter((s) => !isMine(s));
    return others.length ? others.filter((s) => sameMaker(s, others[0])) : [];
  }

  function showOthers() {
    const scans = othersScans();
    $('others').hidden = !scans.length;
    if (!scans.length) return;
    const first = scans[0];
    const otherSet = String(first.set) !== me.accountSet;
    $('othersText').textContent = `有 ${scans.length} 条 ${first.user || '其他用户'}${otherSet ? `（帐套${first.set}）` : ''} 的扫描未发送`;
    // Another set's stock-take keys name other stock-takes here.
    $('takeOver').hidden = otherSet;
  }

  function takeOver() {
    const scans = othersScans();
    if (!scans.length || String(scans[0].set) !== me.accountSet) return;
    keep(queue().map((s) => (sameMaker(s, scans[0])
      ? { ...s, madeBy: s.madeBy || s.userId, userId: me.userId, user: me.user } : s)));
    send();
  }

  function discard() {
    const scans = othersScans();
    if (!scans.length) return;
    if (!confirm(`丢弃 ${scans[0].user || '其他用户'} 的 ${scans.length} 条扫描吗？丢弃后不能恢复。`)) return;
    keep(queue().filter((s) => !sameMaker(s, scans[0])));
  }

  function newId() {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The phone's local time: the day the scan was made, also when sent later.
  function localTime() {
    const now = new Date();
    return new Date(now.getTime() - now.getTimezoneOffset() * 60000).toISOString().slice(0, 19);
  }

  // `typed`: a code typed is meant, even twice; the camera sees a label in
  // many frames, and one still in view is not scanned again.
  function scanned(text, typed) {
    const code = text.trim();
    if (!code || !current || !me) return;
    const now = Date.now();
    if (!typed) {
      const last = seen.get(code);
      for (const [other, at] of seen) if (now - at >= SameLabelMs) seen.delete(other);
      seen.set(code, now);
      if (last !== undefined && now - last < SameLabelMs) return;
    }
    keep([...queue(), { id: newId(), set: me.accountSet, userId: me.userId, user: me.user, key: current, code,
      at: localTime() }]);
    showResult('queued', `${code}：发送中…`);
    send(true);
  }

  // `fresh`: a scan just made waits for it, and hears whether it stays on the phone.
  async function send(fresh) {
    if (sending || !me) return;
    sending = true;
    let counted = 0;
    try {
      for (let items = mine(); items.length; items = mine()) {
        const scan = items[0];
        let reply;
        try {
          reply = await api(`/api/stocktakes/${encodeURIComponent(scan.key)}/scans`,
            { id: scan.id, code: scan.code, at: scan.at, by: scan.madeBy || scan.userId, takenOver: Boolean(scan.madeBy) });
        } catch (e) {
          if (!(e instanceof Offline)) throw e;
          network(false);
          if (fresh) {
            showResult('queued', `${items.length} 条扫描已存在本机，联网后自动发送`);
            feedback('queued');
          }
          break;
        }
        network(true);
        // Signed out, or the server in trouble: kept for later.
        if (reply.status === 401 || reply.status >= 500) break;
        keep(queue().filter((s) => s.id !== scan.id));
        if (!reply.ok) {
          showResult('error', `${scan.code}：${reply.data.error || '服务器拒绝了这条扫描'}`);
          feedback('error');
        } else if (scan.key === current) {
          counted += 1;
          showCounted(reply.data);
        }
      }
    } finally {
      sending = false;
    }
    // The lines, and the phone's copy for opening offline, follow the counts.
    if (counted && current) open(current, true);
  }

  function describe(scan) {
    const who = scan.assetNumber || scan.code;
    return `${who}${scan.assetName ? ' ' + scan.assetName : ''}`;
  }

  function recentItem(scan) {
    const item = document.createElement('li');
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = describe(scan);
    const result = document.createElement('b');
    result.textContent = scan.result;
    result.className = Kinds[scan.result] || 'unknown';
    item.append(name, result);
    return item;
  }

  // The scans still on the phone first, then the server's.
  function showRecent() {
    const waiting = mine().filter((s) => s.key === current).reverse().map((s) => ({ code: s.code, result: '待发送' }));
    $('recent').replaceChildren(...[...waiting, ...recent.slice(0, 20)].map(recentItem));
  }

  function showCounted(scan) {
    const kind = Kinds[scan.result] || 'unknown';
    showResult(kind, `${describe(scan)}：${scan.result}`);
    feedback(kind);
    totals(scan.totals);
    // A scan seen before is listed once, as the server lists it.
    if (!scan.again && scan.result !== '已扫描过') recent = [scan, ...recent].slice(0, 20);
    showRecent();
  }

  function showResult(kind, text) {
    const box = $('result');
    box.className = `result ${kind}`;
    box.textContent = text;
  }

  function network(online) {
    $('offline').hidden = online;
    const box = $('network');
    box.className = online ? 'network' : 'network offline';
    box.textContent = online ? '' : '离线：扫描先存在本机，联网后自动发送';
  }

  // A beep and a buzz: a good scan sounds high and short, anything else low.
  function feedback(kind) {
    const good = kind === 'counted';
    if (navigator.vibrate) navigator.vibrate(good ? 60 : [60, 60, 60]);
    if (!audio) return;
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    tone.frequency.value = good ? 1320 : 440;
    gain.gain.value = 0.15;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + (good ? 0.08 : 0.25));
  }

  function unlockAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!audio && Context) audio = new Context();
    if (audio && audio.state === 'suspended') audio.resume();
  }

  // The camera

  async function makeDecoder(video) {
    if ('BarcodeDetector' in window) {
      try {
        const formats = await BarcodeDetector.getSupportedFormats();
        if (formats.includes('code_128') && formats.includes('qr_code')) {
          const detector = new BarcodeDetector({ formats: ['code_128', 'qr_code'] });
          return async () => {
            const found = await detector.detect(video);
            return found.length ? found[0].rawValue : null;
          };
        }
      } catch (e) { /* the library below then */ }
    }
    const hints = new Map();
    hints.set(ZXing.DecodeHintType.POSSIBLE_FORMATS, [ZXing.BarcodeFormat.CODE_128, ZXing.BarcodeFormat.QR_CODE]);
    hints.set(ZXing.DecodeHintType.TRY_HARDER, true);
    const reader = new ZXing.MultiFormatReader();
    reader.setHints(hints);
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('2d', { willReadFrequently: true });
    return async () => {
      const width = video.videoWidth;
      const height = video.videoHeight;
      if (!width || !height) return null;
      const scale = Math.min(1, 1280 / Math.max(width, height));
      canvas.width = Math.round(width * scale);
      canvas.height = Math.round(height * scale);
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
      const luminance = new Uint8ClampedArray(canvas.width * canvas.height);
      for (let i = 0, j = 0; i < luminance.length; i += 1, j += 4)
        luminance[i] = (rgba[j] * 77 + rgba[j + 1] * 150 + rgba[j + 2] * 29) >> 8;
      const source = new ZXing.RGBLuminanceSource(luminance, canvas.width, canvas.height);
      try {
        return reader.decodeWithState(new ZXing.BinaryBitmap(new ZXing.HybridBinarizer(source))).getText();
      } catch (e) {
        return null;
      }
    };
  }

  // Why the camera did not open, in words for the counter (browsers say it in English).
  function cameraProblem(error) {
    if (!window.isSecureContext || !navigator.mediaDevices || !navigator.mediaDevices.getUserMedia)
      return '无法打开相机：本页须用 https:// 地址打开';
    switch (error && error.name) {
      case 'NotAllowedError':
      case 'PermissionDeniedError':
      case 'SecurityError':
        return '无法打开相机：请允许本页使用相机';
      case 'NotFoundError':
      case 'DevicesNotFoundError':
      case 'OverconstrainedError':
        return '无法打开相机：没有找到可用的相机';
      case 'NotReadableError':
      case 'TrackStartError':
      case 'AbortError':
        return '无法打开相机：相机正被其他应用使用，请先关闭它';
      default:
        return '无法打开相机，请重试，或输入资产编号';
    }
  }

  async function startCamera() {
    unlockAudio();
    if (stream) { stopCamera(); return; }
    const video = $('video');
    try {
      if (!navigator.mediaDevices) throw new Error('insecure');
      stream = await navigator.mediaDevices.getUserMedia({
        audio: false, video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } } });
      video.srcObject = stream;
      await video.play();
    } catch (e) {
      stopCamera();
      showResult('error', cameraProblem(e));
      feedback('error');
      return;
    }
    $('camera').parentElement.classList.add('on');
    $('camera').textContent = '关闭相机';
    decode = await makeDecoder(video);
    look(stream);
  }

  function look(running) {
    if (stream !== running) return;
    decode().then((code) => { if (code) scanned(code, false); }, () => {})
      .finally(() => setTimeout(() => look(running), 120));
  }

  function stopCamera() {
    if (!stream) return;
    for (const track of stream.getTracks()) track.stop();
    stream = null;
    $('video').srcObject = null;
    $('camera').parentElement.classList.remove('on');
    $('camera').textContent = '打开相机扫描';
  }

  // Back online: the server hears of a 退出 first, then shows what it has now.
  async function reconnect() {
    if (!(await endSession())) return;
    if (!me) {
      if (!$('signInPage').hidden) accountSets();
      return;
    }
    let reply;
    try {
      reply = await api('/api/session');
    } catch (e) {
      return;
    }
    if (!reply.ok) return;
    network(true);
    if (current) open(current, true);
    else if (!$('listPage').hidden) list();
    send();
  }

  // Opening: the server's word on who is signed in, or offline the last
  // one who did not sign out.

  async function start() {
    keep(queue());
    let reply;
    try {
      reply = await api('/api/session');
    } catch (e) {
      const who = remembered();
      if (who) signedIn(who); else signedOut('');
      network(false);
      return;
    }
    if (reply.ok) signedIn(reply.data);
  }

  // Wiring

  $('signIn').addEventListener('click', signIn);
  $('password').addEventListener('keydown', (e) => { if (e.key === 'Enter') signIn(); });
  $('signOut').addEventListener('click', signOut);
  $('back').addEventListener('click', list);
  $('camera').addEventListener('click', startCamera);
  $('takeOver').addEventListener('click', takeOver);
  $('discard').addEventListener('click', discard);
  $('typed').addEventListener('submit', (e) => {
    e.preventDefault();
    unlockAudio();
    scanned($('code').value, true);
    $('code').value = '';
  });
  window.addEventListener('online', reconnect);
  window.addEventListener('offline', () => network(false));
  setInterval(() => {
    if (!$('offline').hidden) reconnect();
    else if (mine().length) send();
    else endSession();
  }, 5000);

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page works online all the same */ });
    // The first visit's stock-take read before the worker took over: read
    // it again so it is kept.
    // Asked for again through the worker, so that it keeps a copy: also the
    // one whose first answer, from before the worker took charge, is still coming.
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      const key = current || opening;
      if (key) open(key, true);
    });
  }
  start();
})();
