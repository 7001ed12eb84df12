// The browser's host of the game: it answers the native bridge's events with the same JSON
// messages as the desktop host (a sandbox store, test adverts, a sandbox login and the small
// events), and offers the host's static services (toasts, the web browser, local notifications).

import { dialog, toast } from './dialogs.mjs';
import { PurchaseBook } from './store.mjs';

export const MAX_MESSAGE_BYTES = 4095;

// The words of the page's own dialogs until the game sends them in its language (hostWords).
export const ENGLISH_WORDS = {
  language: 'en',
  quitTitle: 'Quit Bazaarium?',
  quitText: 'Your tower is saved.',
  yes: 'Yes',
  no: 'No',
  storeTitle: 'Sandbox store',
  storeAsk: 'Buy %s for %s?',
  approve: 'Approve',
  decline: 'Decline',
  never: 'Never answer',
  advertTitle: 'Test advert',
  advertText: 'This is where an advert would play.',
  close: 'Close',
};

// A format's "%s" places filled in order.
export function fill(format, values) {
  let next = 0;
  return format.replace(/%s/g, () => String(values[next++] ?? ''));
}

const encoder = new TextEncoder();

export function formatMessage(eventName, state, data, invokeId) {
  return JSON.stringify({ eventName, state, data: data ?? {}, invokeId });
}

function fits(text) {
  return encoder.encode(text).length <= MAX_MESSAGE_BYTES;
}

// The host's settings, from the page address (?pay=decline&ads=fail...) over the defaults.
export function hostSettings(query) {
  const get = (name, fallback) => query.get(name) ?? fallback;
  return {
    gameVersion: get('version', '0.1.0'),
    versionCode: Number(get('versionCode', '1')),
    payChannel: get('payChannel', 'dev'),
    // ask: a purchase dialog on the page; approve | decline | never answer without asking
    pay: get('pay', 'ask'),
    // ask: a short advert overlay to dismiss; succeed | fail without showing one
    ads: get('ads', 'ask'),
    userCenter: get('userCenter', 'false') === 'true',
    login: get('login', 'success'),
    uid: get('uid', 'sandbox-player'),
    market: { 'market.channel.name': get('market', 'dev') },
  };
}

// A stable identifier of this browser, kept in its local storage.
function browserId() {
  const key = 'bazaarium.other_id';
  let id = localStorage.getItem(key);
  if (!id) {
    id = crypto.randomUUID().replaceAll('-', '');
    localStorage.setItem(key, id);
  }
  return id;
}

export class WebHost {
  constructor(settings, log = (line) => console.log(`host: ${line}`)) {
    this.words = { ...ENGLISH_WORDS };
    // The sandbox store's book of approved purchases, and how the page stores the save folder
    // (set by the page; resolves after a store that began after the call).
    this.book = new PurchaseBook();
    this.storeFolder = async () => { throw new Error('no save folder'); };
    this.settings = settings;
    this.log = log;
    this.module = null;
    this.loggedIn = false;
    this.nextId = 0;
    this.pending = new Map();
    this.trades = 0;
    this.pushTimers = [];
    this.onEnded = () => {};
    this.asyncHandlers = {
      componentSync: () => {
        this.log('native components are ready');
        if (this.settings.userCenter) {
          this.later(() => this.send('userCenterOnInited', { isSuccess: 'true' }));
        }
      },
      payPay: (data, answer) => this.pay(data, answer),
      payPending: (data, answer) => this.book.pendingAnswer().then(answer, (error) => {
        this.log(`sandbox store: the book cannot be read (${error})`);
        answer({});
      }),
      payAcknowledge: (data, answer) => this.acknowledge(data, answer),
      showAds: (data, answer) => this.advert('showAds', answer),
      showVideoAds: (data, answer) => this.advert('showVideoAds', answer),
      getCode: (data, answer) => this.later(() => answer({ versionCode: this.settings.versionCode })),
      autoUpdate: (data, answer) => this.later(() =>
        answer({ isSuccess: 'false', msg: 'no updates in the browser', extMsg: '' })),
      checkRewards: (data, answer) => this.later(() =>
        answer({ isSuccess: 'false', msg: 'no rewards in the browser', extMsg: '' })),
      downloadApk: () => this.log('download apk: not in the browser'),
      moreGames: () => this.log('more games'),
      backClick: () => this.askToQuit(),
      // The words of the page's own dialogs in the game's language.
      hostWords: (data) => {
        this.words = { ...ENGLISH_WORDS, ...(data ?? {}) };
        document.documentElement.lang = this.words.language ?? 'en';
        this.log(`host words: ${this.words.language}`);
      },
      userCenterShowLogin: () => this.showLogin(),
      userCenterLogout: () => this.later(() => {
        this.loggedIn = false;
        this.log('user centre: logged out');
        this.send('userCenterOnLogout', {});
      }),
    };
    this.syncHandlers = {
      gameVersion: () => this.settings.gameVersion,
      payChannelName: () => this.settings.payChannel,
      userCenterIsSupport: () => (this.settings.userCenter ? 'true' : 'false'),
      userCenterIsLogin: () => (this.loggedIn ? 'true' : 'false'),
    };
    this.staticServices = {
      MessageShower: { showToastMessage: (args) => toast(args.message ?? '') },
      WebBrowser: {
        showWebBrowser: (args) => {
          this.log(`browser: ${args.url}`);
          if (/^https?:\/\//.test(args.url ?? '')) {
            window.open(args.url, '_blank', 'noopener');
          }
        },
      },
      LocalPush: {
        addPushTask: (args) => this.notifyLater(args),
        addAlarmTask: (args) => this.notifyLater(args),
        cancelAll: () => {
          this.pushTimers.forEach(clearTimeout);
          this.pushTimers = [];
        },
      },
    };
  }

  // The game's module, once it exists; the page's facts are pushed when it launches.
  attach(module) {
    this.module = module;
  }

  later(task, seconds = 0) {
    setTimeout(task, seconds * 1000);
  }

  // ---- called by the native side --------------------------------------------------------

  launching() {
    const m = this.module;
    for (const [key, value] of Object.entries(this.settings.market)) {
      m.ccall('bz_web_set_market_config', null, ['string', 'string'], [key, value]);
    }
    const facts = { other_id: browserId(), os: 'web' };
    for (const [key, value] of Object.entries(facts)) {
      m.ccall('bz_web_set_platform_info', null, ['string', 'string'], [key, value]);
    }
  }

  ended() {
    this.log('the game ended');
    this.onEnded();
  }

  nativeAsync(text) {
    let request;
    try {
      request = JSON.parse(text);
    } catch {
      this.log(`bridge: native request is not JSON: ${text}`);
      return;
    }
    const name = String(request.eventName);
    const handler = this.asyncHandlers[name];
    if (!handler) {
      this.log(`bridge: no handler for native event ${name}`);
      return;
    }
    const invokeId = Number.isInteger(request.invokeId) ? request.invokeId : 0;
    handler(request.data ?? {}, (data) => {
      let answer = formatMessage(name, 0, data, invokeId);
      if (!fits(answer)) {
        this.log(`bridge: answer to ${name} is longer than 4095 bytes; sent as failed`);
        answer = formatMessage(name, 1, null, invokeId);
      }
      this.module.ccall('bz_web_answer', null, ['string'], [answer]);
    });
  }

  nativeSync(text) {
    try {
      const request = JSON.parse(text);
      const handler = this.syncHandlers[String(request.eventName)];
      return handler ? handler(request.data ?? {}) : null;
    } catch {
      return null;
    }
  }

  nativeAnswer(text) {
    let answer;
    try {
      answer = JSON.parse(text);
    } catch {
      this.log(`bridge: native answer is not JSON: ${text}`);
      return;
    }
    const listener = this.pending.get(answer.invokeId);
    if (listener) {
      this.pending.delete(answer.invokeId);
      listener(answer.state, answer.state === 0 ? answer.data : null);
    }
  }

  callStatic(className, methodName, args) {
    const service = this.staticServices[className.split('/').pop()];
    const method = service?.[methodName];
    if (!method) {
      return false;
    }
    method(args);
    return true;
  }

  // ---- requests to the native side ------------------------------------------------------

  send(eventName, data, listener) {
    const invokeId = ++this.nextId;
    const text = formatMessage(eventName, 0, data, invokeId);
    if (!fits(text)) {
      this.log(`bridge: request ${eventName} is longer than 4095 bytes; not sent`);
      listener?.(1, null);
      return invokeId;
    }
    if (listener) {
      this.pending.set(invokeId, listener);
    }
    this.module.ccall('bz_web_invoke_async', null, ['string'], [text]);
    return invokeId;
  }

  // ---- the services ---------------------------------------------------------------------

  async pay(data, answer) {
    const tradeId = String(data.tradeId);
    let mode = this.settings.pay;
    if (mode === 'ask') {
      const w = this.words;
      mode = await dialog('purchase', w.storeTitle,
        fill(w.storeAsk, [data.productName ?? data.productId ?? '?', data.price ?? '?']),
        [{ label: w.approve, value: 'approve' },
         { label: w.decline, value: 'decline', secondary: true },
         { label: w.never, value: 'never', secondary: true }]);
    }
    this.log(`sandbox store: ${tradeId} ${data.productId} price ${data.price} -> ${mode}`);
    if (mode === 'never') {
      return;
    }
    const approve = mode === 'approve';
    const outerTid = approve ? `SANDBOX-${Date.now()}-${++this.trades}` : '';
    if (approve) {
      // As a real store does: the approval is in the book before the game hears of it.
      try {
        await this.book.approve({ tradeId, productId: String(data.productId), outerTid });
      } catch (error) {
        this.log(`sandbox store: ${tradeId} could not be recorded (${error}); not approved`);
        answer({ isSuccess: 'false', msg: 'the sandbox store could not record the purchase',
          outerTid: '' });
        return;
      }
      this.log(`sandbox store: ${tradeId} approved`);
    }
    answer({
      isSuccess: approve ? 'true' : 'false',
      msg: approve ? 'paid in the sandbox store' : 'declined by the sandbox store',
      outerTid,
    });
  }

  // The game credited and saved the purchase: once the save folder is stored, the book forgets it.
  async acknowledge(data, answer) {
    const tradeId = String(data.tradeId);
    try {
      await this.storeFolder();
      await this.book.forget(tradeId);
    } catch (error) {
      this.log(`sandbox store: ${tradeId} not acknowledged (${error})`);
      answer({ isSuccess: 'false' });
      return;
    }
    this.log(`sandbox store: ${tradeId} acknowledged`);
    answer({ isSuccess: 'true' });
  }

  async advert(kind, answer) {
    let succeed = this.settings.ads === 'succeed';
    if (this.settings.ads === 'ask') {
      const w = this.words;
      succeed = (await dialog('advert', w.advertTitle, w.advertText,
        [{ label: w.close, value: 'shown' }])) === 'shown';
    }
    this.log(`test advert: ${kind} -> ${succeed ? 'shown' : 'failed'}`);
    answer({
      isSuccess: succeed ? 'true' : 'false',
      msg: succeed ? 'test advert shown' : 'no test advert',
      extMsg: kind,
    });
  }

  showLogin() {
    const outcome = this.settings.login;
    this.log(`user centre: login -> ${outcome}`);
    this.later(() => {
      if (outcome === 'success') {
        this.loggedIn = true;
        this.send('userCenterOnLogin', { uid: this.settings.uid });
      } else if (outcome === 'cancel') {
        this.send('userCenterOnLoginCancel', {});
      } else {
        this.send('userCenterOnLoginError', { msg: 'sandbox login failed' });
      }
    });
  }

  // The back key with nothing left to close: a phone game asks before it quits.
  async askToQuit() {
    if (this.quitAsked) {
      return;  // a second back press while asking: the dialog stays, "No" returns
    }
    this.quitAsked = true;
    const w = this.words;
    const choice = await dialog('quit', w.quitTitle, w.quitText,
      [{ label: w.yes, value: 'yes' }, { label: w.no, value: 'no', secondary: true }]);
    this.quitAsked = false;
    if (choice === 'yes') {
      this.module.ccall('bz_web_quit', null, [], []);
    }
  }

  // A local notification: `time` is seconds from now, or an epoch second when it is that large.
  notifyLater(args) {
    const time = Number(args.time ?? 0);
    const seconds = time > 1e9 ? time - Date.now() / 1000 : time;
    const show = () => {
      if ('Notification' in window && Notification.permission === 'granted') {
        new Notification(args.title ?? 'Bazaarium', { body: args.info ?? '' });
      } else {
        this.log(`push: ${args.title}: ${args.info}`);
      }
    };
    if ('Notification' in window && Notification.permission === 'default') {
      Notification.requestPermission().catch(() => {});
    }
    this.pushTimers.push(setTimeout(show, Math.max(0, seconds) * 1000));
  }
}
