// Other tabs of the page on the same font: a tab says which font it opens, and a tab that has
// a font of that name open answers, so that both tell their user that the other tab's edits
// are not in their downloads.
export class Tabs {
  constructor(warn) {
    this.font = null;  // the font this tab's program has open
    this.channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('kdj-fonts') : null;
    if (!this.channel) return;
    this.channel.onmessage = (e) => {
      const {type, name} = e.data || {};
      if (!this.font || name !== this.font) return;
      if (type === 'opened') this.channel.postMessage({type: 'open here', name});
      warn(name);
    };
  }

  opened(name) {
    this.font = name;
    if (this.channel) this.channel.postMessage({type: 'opened', name});
  }

  ended() {
    this.font = null;
  }
}
