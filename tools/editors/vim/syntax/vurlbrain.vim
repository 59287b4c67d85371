" Vim syntax file
" Language: Vurl brain (*.brn, text/x-vnd.Dwex-vurlbrain)
" A marker is read wherever its three characters stand, so it is coloured wherever it stands,
" inside a remark or a value too; text before the first marker of a line is never read, nor
" is the text after "e>>", "e?>" and "<<<".

if exists("b:current_syntax")
  finish
endif

syntax case match

" A marker inside a value: still a marker.
syntax match vurlInnerMarker /n>>\|v>>\|s>>\|p>>\|p?>\|e>>\|e?>\|r>>\|<<</ contained

syntax match vurlRemark /^\%(\%(n>>\|v>>\|s>>\|p>>\|p?>\|e>>\|e?>\|r>>\|<<<\)\@!.\)\+/

" A value runs from after its marker's separator to the end of the line. The values come
" before the separators: of two items that match at one place, the later one wins.
syntax match vurlName /.*/ contained contains=vurlInnerMarker
syntax match vurlVersion /.*/ contained contains=vurlInnerMarker
syntax match vurlStimulus /.*/ contained contains=vurlInnerMarker
" A response stops short of a response marker that ends the line, which feeds the next.
syntax match vurlResponse /\%(\%(r>>$\)\@!.\)*/ contained contains=vurlWord,vurlInnerMarker,vurlInnerResponse

" The separator is the one byte after the marker: an ASCII character, as a longer one leaves
" its other bytes in the value.
syntax match vurlNameSeparator /[\x01-\x7f]/ contained nextgroup=vurlName
syntax match vurlVersionSeparator /[\x01-\x7f]/ contained nextgroup=vurlVersion
syntax match vurlStimulusSeparator /[\x01-\x7f]/ contained nextgroup=vurlStimulus
syntax match vurlResponseSeparator /[\x01-\x7f]/ contained
      \ nextgroup=vurlLeadingBlanks,vurlLeadingDirective,vurlLeadingWord,vurlResponse

" A response is trimmed before it is read: its first item starts after the blanks that
" trimming takes, Unicode spaces among them.
syntax match vurlLeadingBlanks /[\x01-\x20\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]\+/
      \ contained nextgroup=vurlLeadingDirective,vurlLeadingWord,vurlResponse
" "<q>", "<b>" and "<sys>" act only at the very start of a response, and only when it holds
" no "@@": a response with a word is rebuilt with a leading blank.
syntax match vurlLeadingDirective /\%(<q>\|<b>\|<sys>\)\%(.*@@\)\@!/ contained nextgroup=vurlResponse
" A word is an item, a run between spaces, that starts with "@@".
syntax match vurlLeadingWord /@@\d\=/ contained nextgroup=vurlResponse
syntax match vurlWord / \@<=@@\d\=/ contained
" A response marker inside a response is another response of the block.
syntax match vurlInnerResponse /r>>/ contained nextgroup=vurlResponseSeparator,vurlResponse

syntax match vurlMarker /n>>/ nextgroup=vurlNameSeparator,vurlName
syntax match vurlMarker /v>>/ nextgroup=vurlVersionSeparator,vurlVersion
syntax match vurlMarker /s>>\|p>>\|p?>/ nextgroup=vurlStimulusSeparator,vurlStimulus
syntax match vurlMarker /r>>/ nextgroup=vurlResponseSeparator,vurlResponse
syntax match vurlMarker /e>>\|e?>\|<<</
" A stimulus or response marker that ends its line has the line feed as separator: the next
" line is its value. (A name or version so placed is empty.)
syntax match vurlMarker /\%(s>>\|p>>\|p?>\)$/ skipnl nextgroup=vurlStimulus
syntax match vurlMarker /r>>$/ skipnl nextgroup=vurlLeadingBlanks,vurlLeadingDirective,vurlLeadingWord,vurlResponse

" A value reaches at most into the next line.
syntax sync minlines=1

highlight default link vurlRemark Comment
highlight default link vurlMarker Keyword
highlight default link vurlInnerMarker Keyword
highlight default link vurlInnerResponse Keyword
highlight default link vurlName Type
highlight default link vurlVersion Number
highlight default link vurlStimulus String
highlight default link vurlLeadingDirective PreProc
highlight default link vurlLeadingWord PreProc
highlight default link vurlWord PreProc

let b:current_syntax = "vurlbrain"
