// Small page overlays: a dialog with buttons, and a toast.

const layer = () => document.getElementById('overlays');

// Shows a dialog; resolves with the value of the button pressed. Each button is
// {label, value, secondary?}. The dialog's element carries data-dialog=`name` for tests.
export function dialog(name, title, text, buttons) {
  return new Promise((resolve) => {
    const overlay = document.createElement('div');
    overlay.className = 'overlay';
    overlay.dataset.dialog = name;
    const box = document.createElement('div');
    box.className = 'dialog';
    box.setAttribute('role', 'dialog');
    const heading = document.createElement('h2');
    heading.textContent = title;
    const body = document.createElement('p');
    body.textContent = text;
    const row = document.createElement('div');
    row.className = 'buttons';
    for (const button of buttons) {
      const element = document.createElement('button');
      element.textContent = button.label;
      element.dataset.value = button.value;
      if (button.secondary) {
        element.classList.add('secondary');
      }
      element.addEventListener('click', () => {
        overlay.remove();
        resolve(button.value);
      });
      row.append(element);
    }
    box.append(heading, body, row);
    overlay.append(box);
    layer().append(overlay);
    row.querySelector('button')?.focus();
  });
}

// A short message at the bottom of the page.
export function toast(text, seconds = 2.5) {
  const element = document.createElement('div');
  element.className = 'toast';
  element.setAttribute('role', 'status');
  element.textContent = text;
  layer().append(element);
  setTimeout(() => element.remove(), seconds * 1000);
}

// Is any dialog open?
export function dialogOpen() {
  return layer().querySelector('.overlay') !== null;
}
