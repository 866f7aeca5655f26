# bash completion for sonavel-cli                          -*- shell-script -*-

# Recordings by the names they usually have; sonavel-cli tells the kind from
# the content, so any other file can still be typed out.
_sonavel_cli_recordings='@(wav|wave|bwf|rf64|w64|flac|mp3|mp2|ogg|oga|opus|spx|m4a|m4b|aac|mp4|m4v|mov|3gp|3g2|mkv|mka|webm|caf|aif|aiff|aifc|au|snd|wma|wmv|asf|wv|ac3|avi)'

_sonavel_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands='info render spectra speed measure listen help'
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    local analysis='--view --channel --fft --accuracy --phase --threshold --points --size
        --start --output -o'
    # "--" ends the options of the commands that take files.
    local options
    case $command in
        info) options='--' ;;
        render | spectra) options="$analysis --" ;;
        speed) options='--upper --lower --temp --rate' ;;
        measure) options='--temp --format --fmin --fmax --plot --near --explain --' ;;
        listen) options='--device --save --seconds --rate --channels --temp --format' ;;
        *) return ;;
    esac

    # A value of the option before the cursor.
    case $prev in
        --view) COMPREPLY=($(compgen -W '3d 2d 1d' -- "$cur")) && return ;;
        --channel) COMPREPLY=($(compgen -W 'left right both' -- "$cur")) && return ;;
        --fft) COMPREPLY=($(compgen -W '128 256 512 1024' -- "$cur")) && return ;;
        --accuracy) COMPREPLY=($(compgen -W 'normal fine' -- "$cur")) && return ;;
        --format)
            [[ $command == listen ]] && COMPREPLY=($(compgen -W 'text json' -- "$cur")) ||
                COMPREPLY=($(compgen -W 'text csv json' -- "$cur"))
            return
            ;;
        --channels) COMPREPLY=($(compgen -W '1 2' -- "$cur")) && return ;;
        --save)
            _filedir -d
            return
            ;;
        --temp)
            [[ $cur == *[0-9] ]] && COMPREPLY=("${cur}C" "${cur}F")
            return
            ;;
        --threshold | --points | --size | --start | --upper | --lower | --rate | --fmin | --fmax | --near | --device | --seconds)
            return
            ;;
        --plot)
            _filedir -d
            return
            ;;
        -o | --output)
            [[ $command == render ]] && _filedir png || _filedir csv
            [[ -z $cur || $cur == - ]] && COMPREPLY+=(-)
            return
            ;;
    esac

    # After "--" everything is a file.
    local i
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && { _filedir "$_sonavel_cli_recordings"; return; }
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return
    fi
    [[ $command == speed ]] && return
    _filedir "$_sonavel_cli_recordings"
} &&
    complete -F _sonavel_cli sonavel-cli

# ex: filetype=sh
