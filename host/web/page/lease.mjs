// One writer per save: the tab that keeps the tower holds a lease (a Web Lock of this origin).
// Another tab of the game does not start it; it may take the game over, which asks the holder
// to save, stop and hand the lease on. A holder that does not answer loses the lease after a
// while (the lock is stolen), and stops writing as soon as it learns so.

const NAME = 'bazaarium-save';
const CHANNEL = 'bazaarium';
// How long a take-over waits for the holder to hand over before it takes the lease anyway.
const HANDOVER_MS = 8000;

export class Lease {
  constructor() {
    this.supported = typeof navigator.locks?.request === 'function';
    this.held = !this.supported;  // without Web Locks (an insecure origin) every tab writes
    this.releasing = false;
    this.release = null;
    // The page's answers: a take-over was asked (save, stop, then call release()); the lease was
    // taken without asking.
    this.onAsked = async () => {};
    this.onLost = () => {};
    this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(CHANNEL) : null;
    this.channel?.addEventListener('message', (event) => {
      if (event.data?.type === 'take-over' && this.held && !this.releasing) {
        this.releasing = true;
        Promise.resolve(this.onAsked()).finally(() => this.giveUp());
      }
    });
  }

  // Takes the lease if no other tab holds it; true when this tab holds it.
  async tryTake() {
    if (!this.supported) return true;
    return this.request({ ifAvailable: true });
  }

  // Asks the holder to hand over and waits for the lease; takes it after HANDOVER_MS anyway.
  async takeOver() {
    if (!this.supported || this.held) return;
    this.channel?.postMessage({ type: 'take-over' });
    const waiting = new AbortController();
    const timer = setTimeout(() => waiting.abort(), HANDOVER_MS);
    try {
      if (await this.request({ signal: waiting.signal })) return;
    } catch (error) {
      if (error.name !== 'AbortError') throw error;
    } finally {
      clearTimeout(timer);
    }
    console.log('lease: the other tab did not hand over; taking the game');
    await this.request({ steal: true });
  }

  // Resolves true once the lock is granted (false: not available); the lock is kept until
  // giveUp().
  request(options) {
    return new Promise((resolve, reject) => {
      let granted = false;
      navigator.locks.request(NAME, options, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        granted = true;
        this.held = true;
        this.releasing = false;
        resolve(true);
        return new Promise((release) => { this.release = release; });
      }).then(() => {
        this.held = false;
      }, (error) => {
        if (!granted) {
          reject(error);
          return;
        }
        // Another tab stole the lock: this tab must not write any more.
        const wasHeld = this.held;
        this.held = false;
        if (wasHeld && !this.releasing) this.onLost();
      });
    });
  }

  giveUp() {
    this.held = !this.supported;
    this.release?.();
    this.release = null;
  }
}
