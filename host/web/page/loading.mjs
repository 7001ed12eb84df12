// Loading the game's files with a bar of the bytes received, and a clear error (what failed,
// and a retry) when one cannot be had.

import { dialog } from './dialogs.mjs';

export class LoadError extends Error {
  constructor(file, why) {
    super(`${file}: ${why}`);
    this.file = file;
    this.why = why;
  }
}

// The loading bar of the page (#loading): one fraction for all the files together.
export class LoadingBar {
  constructor(element) {
    this.element = element;
    this.fill = element.querySelector('.fill');
    this.label = element.querySelector('.label');
  }

  show(fraction, text = 'Loading the tower…') {
    const percent = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
    this.element.hidden = false;
    this.element.setAttribute('aria-valuenow', String(percent));
    this.fill.style.width = `${percent}%`;
    this.label.textContent = `${text} ${percent} %`;
  }

  hide() {
    this.element.hidden = true;
  }
}

const REASONS = { 404: 'not found', 403: 'not allowed', 500: 'server error', 503: 'server unavailable' };

export const describeStatus = (status) => `HTTP ${status}${REASONS[status] ? ` (${REASONS[status]})` : ''}`;

// The bytes of `file` ({url, bytes}); `received(n)` is told of each part as it arrives.
export async function download(file, received, attempt = 0) {
  let response;
  try {
    // A retry asks past any copy kept from the failed attempt.
    response = await fetch(file.url, attempt > 0 ? { cache: 'reload' } : {});
  } catch (error) {
    throw new LoadError(file.url, `no connection (${error.message})`);
  }
  if (!response.ok) {
    throw new LoadError(file.url, describeStatus(response.status));
  }
  const bytes = new Uint8Array(file.bytes);
  let offset = 0;
  try {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (offset + value.length > bytes.length) throw new Error('longer than the build made it');
      bytes.set(value, offset);
      offset += value.length;
      received(value.length);
    }
  } catch (error) {
    throw new LoadError(file.url, `broken off (${error.message})`);
  }
  if (offset !== bytes.length) {
    throw new LoadError(file.url, `incomplete (${offset} of ${bytes.length} bytes)`);
  }
  return bytes.buffer;
}

// Shows what failed and waits for the player's retry.
export async function reportFailure(title, errors) {
  const lines = errors.map((error) => (error instanceof LoadError ? error.message : String(error?.message ?? error)));
  console.warn(`loading: ${title}: ${lines.join('; ')}`);
  await dialog('load-error', title, `${lines.join('\n')}\nCheck the connection, then try again.`,
    [{ label: 'Retry', value: 'retry' }]);
}
