import type { ComponentPropsWithoutRef, MouseEvent } from 'react';
import type { ExtraProps } from 'react-markdown';
import { openUrl } from '../../platform/opener';
import { isNativeHost } from '../../services/host';

const EXTERNAL = /^(https?:|mailto:|tel:)/i;

export function isExternalLink(href: string | undefined): href is string {
  return !!href && EXTERNAL.test(href.trim());
}

type LinkProps = ComponentPropsWithoutRef<'a'> & ExtraProps;

// A link in an answer never navigates the page (that would lose the running answer): web,
// mail and telephone addresses open with the system's handler, any other link is inert.
export function MarkdownLink({ node: _node, href, children, title }: LinkProps) {
  if (!isExternalLink(href)) {
    return (
      <a className="md-link inert" title={title}>
        {children}
      </a>
    );
  }
  const open = (event: MouseEvent) => {
    event.preventDefault();
    const url = href.trim();
    if (isNativeHost()) {
      openUrl(url).catch((error) => console.warn('[MessageItem] 打开链接失败:', error));
    } else {
      window.open(url, '_blank', 'noopener,noreferrer');
    }
  };
  return (
    <a className="md-link" href={href} title={title ?? href} onClick={open}>
      {children}
    </a>
  );
}
